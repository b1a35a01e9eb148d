// The printer-type and board tests that select variants of the job routine.
#include "printjob/convert/PrinterTypeTests.h"

#include <gtest/gtest.h>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "platform/os/Files.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace {

// Each test puts one input in place (a printer-type string, an EEPROM value or a board's replies)
// and checks which predicates answer true for it. The store tests bind a CParamStore to the map
// and codec of a MessageSet, so a value set through that codec is what the predicate reads. The
// board test gives several links one codec and asks about them singly, then as a group.
class PrinterTypes : public ProgramFolderTest {};

TEST_F(PrinterTypes, PrinterTypeStringTests) {
    struct Case {
        const char* type;
        bool eightColourExcept4Group, s0;
    };
    const Case cases[] = {
        {"A_B_6H_2G8C1G", true, false},
        {"A_B_8H_4G8C4G", false, false},
        {"A_B_4H_2G_S0", false, true},
        {"A_B_4H_2G", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The string is on disk before the store is built, so the store sees this case's type
        // whenever it loads the file.
        ASSERT_TRUE(platform::WriteFile(Exe("printerdef.txt"), c.type, std::string(c.type).size()));
        MessageSet messages;
        CParamStore store;
        store.SetCodec(messages.GetMap(), messages.GetCodec());
        EXPECT_EQ(Is8ColorExcept4Group(store), c.eightColourExcept4Group);
        EXPECT_EQ(IsPrinterTypeS0(store), c.s0);
    }
}

TEST_F(PrinterTypes, WaitStepTempReadsOne) {
    MessageSet messages;
    CParamStore store;
    store.SetCodec(messages.GetMap(), messages.GetCodec());
    // The value 2 shows that the test is for exactly one, not for any value other than zero.
    for (double v : {0.0, 1.0, 2.0}) {
        messages.GetCodec()->setValue(messages.GetMessage("EEPROM设置"), "m_wait_step_temp", v);
        EXPECT_EQ(IsWaitStepTemp(store), v == 1.0) << v;
    }
}

TEST(BoardHeadTypes, ExtendedHeadTypeIsWaveformUpgradableAndNotSmallCore) {
    std::unique_ptr<Decode> codec = LoadBoardDefinitions();
    struct Case {
        double headerType, variant;
        bool extended;
    };
    const Case cases[] = {{0x1008, 1, true}, {0, 5, false}, {129, 0, false}};
    std::vector<std::unique_ptr<Cwinpcap>> links;
    std::vector<Cwinpcap*> boards;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerType);
        auto link = std::make_unique<Cwinpcap>();
        link->SetCodec(codec.get());
        codec->setValue(link->GetMessage("头板信息"), "HeaderType", c.headerType);
        codec->setValue(link->GetMessage("打印返回"), "PrinterTypeAndCount", c.variant);
        EXPECT_EQ(IsExtendedHeadType(*link), c.extended);
        links.push_back(std::move(link));
    }
    EXPECT_FALSE(AnyBoardExtendedHeadType({links[1].get(), links[2].get()}));
    // The extended board stands second, so an answer taken from the first board alone would fail
    // here.
    EXPECT_TRUE(AnyBoardExtendedHeadType({links[1].get(), links[0].get()}));
}

}  // namespace
