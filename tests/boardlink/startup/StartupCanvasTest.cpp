// After the start-up read the drawing canvas holds what the store gives (working head count,
// channel names, 8C1G flag, calibration dot code), and the board information log names each
// board's head-board number from its parameter image.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/memory/CReadMIF.h"
#include "codec/Decode.h"
#include "common/Crc.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Folders.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

namespace {

// Four different bytes, so a wrong byte order cannot go unnoticed. In decimal it is 305419896, the
// form the log uses.
constexpr uint32_t kHeadBoardNumber = 0x12345678;

// Runs a start-up read against two simulated boards on an in-memory network. A test prepares board
// 0's image, calls Start, which also connects the links, and only then reads through the rig.
class StartupCanvas : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        ASSERT_TRUE(platform::MakeDir(Exe("temp")));
        defs_ = LoadBoardDefinitions();
    }
    void TearDown() override {
        // The rig goes first because its links use the network and talk to the boards. The
        // simulators are stopped before they are destroyed, while their ports and codecs still
        // exist.
        rig_.reset();
        for (auto& sim : sims_) sim->Stop();
        sims_.clear();
        ProgramFolderTest::TearDown();
    }

    // Puts a value of "EEPROM设置" into a board image the way the board keeps it.
    void SetSetting(std::vector<uint8_t>& image, const char* key, double value) {
        _Message* m = defs_->create_msg_by_Name("EEPROM设置");
        const int index = defs_->getIndex(m, key);
        ASSERT_GE(index, 0) << key;
        defs_->setValue(m, key, value);
        // The whole message is encoded into a scratch buffer, but only the bytes of this one
        // setting are copied, so the rest of the image stays as it was.
        std::vector<uint8_t> raw(size_t(defs_->getMsgRawLength(m)));
        defs_->recode_msg(m, raw.data());
        // Start bytes count from 1, image offsets from 0.
        const int at = defs_->getParmStartByte(m, index) - 1;
        for (int n = 0; n < defs_->getParmByteCount(m, index); ++n) image[size_t(at + n)] = raw[size_t(at + n)];
        defs_->ReleaseMessage(m);
    }

    // Board 0 with narrow pulse widths (its parameter flash is not read), board 1 with wide ones
    // and the head-board number in its parameter flash block.
    void Start(const std::vector<uint8_t>& image0) {
        const uint16_t types[] = {0x1008, 0x1004};
        for (int i = 0; i < 2; ++i) {
            // Each simulator works on a codec and port of its own. The fixture owns them, and they
            // must outlive the simulator built on them.
            codecs_.push_back(LoadBoardDefinitions());
            ports_.push_back(net_.Attach("mem0"));
            BoardSimConfig config;
            config.boardByte = uint8_t(i);
            config.statusInterval = 0.01;
            config.headerType = types[i];
            config.headerVersion = 0x9100;
            config.pulseWidth = i == 0 ? 30 : 60;
            sims_.push_back(std::make_unique<BoardSim>(*ports_.back(), *codecs_.back(), config));
            sims_.back()->SeedEeprom(i == 0 ? image0 : startuprig::MakeImage(101, false, 12));
            if (i == 0) sims_.back()->SeedFlash(startuprig::FlashWaveSet(image0), startuprig::kFlashWaveSetAt);
            sims_.back()->Start();
        }
        // The number is stored low byte first at bytes 4 to 7, as 78 56 34 12, and the last byte
        // is the checksum of the 255 before it. The checksum must be worked out after the number
        // is in place.
        std::vector<uint8_t> block(256, 0);
        for (int b = 0; b < 4; ++b) block[size_t(4 + b)] = uint8_t(kHeadBoardNumber >> (8 * b));
        block[255] = Crc8(block.data(), 255);
        sims_[1]->SeedFlash(block, CReadMIF::kLowerBankBase + 0x2000);

        rig_ = std::make_unique<startuprig::Rig>(2, [this](BoardLinkSet& links) {
            // The links get the same in-memory network the simulators are attached to, under the
            // same adapter name, so no real network card is involved.
            links.SetPortFactory(net_.Factory());
            links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
            links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
        });
        ASSERT_TRUE(rig_->Connect(10));
    }

    void WriteExeText(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteTextFile(Exe(name), text.data(), int32_t(text.size())));
    }

    // The order of declaration matters: destruction runs backwards, so the rig and simulators go
    // before the ports, codecs and network they use.
    std::unique_ptr<Decode> defs_;
    MemoryNetwork net_;
    std::vector<std::unique_ptr<Decode>> codecs_;
    std::vector<std::unique_ptr<RawPort>> ports_;
    std::vector<std::unique_ptr<BoardSim>> sims_;
    std::unique_ptr<startuprig::Rig> rig_;
};

TEST_F(StartupCanvas, TheCanvasHoldsTheStoresPrinterSettingsAndDotCode) {
    // Two printer types separated by a semicolon. Type 1, set below, picks the second: four heads,
    // the 8C1G flag and eight channel names.
    WriteExeText("printerdef.txt", "A_B_2H_1G_Y_M_C_K;X_Y_4H_8C1G_Y_M_C_K_LC_LM_W_V");
    std::vector<uint8_t> image = startuprig::MakeImage(100, true, 12);
    SetSetting(image, "m_printer_type", 1);
    SetSetting(image, "m_calibration_point_type", 2);
    Start(image);
    // The canvas starts as a new one does.
    ASSERT_EQ(rig_->canvas->m_dotCode, 238);
    // Checked before the read so that the later values must come from the store and not from a
    // canvas that held them already.
    ASSERT_EQ(rig_->canvas->m_headCount, 2);
    ASSERT_TRUE(rig_->canvas->m_colorNames.empty());

    rig_->Read();
    ASSERT_EQ(rig_->config->GetProgress(), 100.0);
    CParamStore& store = *rig_->store;
    const CDrawCanvas& canvas = *rig_->canvas;
    EXPECT_EQ(store.GetWorkHeadCount(), 4);
    EXPECT_EQ(canvas.m_headCount, store.GetWorkHeadCount());
    EXPECT_EQ(canvas.m_colorNames, store.GetColorNames());
    EXPECT_EQ(canvas.m_colorNames,
              (std::vector<CString>{u"Y", u"M", u"C", u"K", u"LC", u"LM", u"W", u"V"}));
    EXPECT_EQ(canvas.m_is8C1G, 1);
    // Calibration point type 2 gives dot code 221; type 0 gives 255 in the next test, and both
    // differ from the 238 of a new canvas.
    EXPECT_EQ(canvas.m_dotCode, 221);
    EXPECT_EQ(rig_->config->GetCalibrationDotCode(), 221);
}

// No printerdef.txt is written here. The head count equals that of a new canvas, but the channel
// names start out empty, so the four names show that the read did set the defaults.
TEST_F(StartupCanvas, AMachineWithoutPrinterTypesGivesTheDefaults) {
    std::vector<uint8_t> image = startuprig::MakeImage(100, true, 12);
    SetSetting(image, "m_calibration_point_type", 0);
    Start(image);
    rig_->Read();
    ASSERT_EQ(rig_->config->GetProgress(), 100.0);
    const CDrawCanvas& canvas = *rig_->canvas;
    EXPECT_EQ(canvas.m_headCount, 2);
    EXPECT_EQ(canvas.m_colorNames, (std::vector<CString>{u"Y", u"M", u"C", u"K"}));
    EXPECT_EQ(canvas.m_is8C1G, 0);
    EXPECT_EQ(canvas.m_dotCode, 255);
}

TEST_F(StartupCanvas, BoardInformationLogShowsTheHeadBoardNumberOfTheParameterImage) {
    Start(startuprig::MakeImage(100, true, 12));
    rig_->Read();
    Cwinpcap* board0 = rig_->links->Board(0);
    Cwinpcap* board1 = rig_->links->Board(1);
    // Nothing read yet: the blank image.
    EXPECT_EQ(board1->GetHeadBoardNumber(), 0xFFFFFFFFu);
    CReadMIF reader;
    ASSERT_TRUE(reader.ReadFlashBlocks(rig_->links->Boards(), 0x2000));
    EXPECT_EQ(board1->GetHeadBoardNumber(), kHeadBoardNumber);  // little-endian at 8196
    EXPECT_EQ(board0->GetHeadBoardNumber(), 0xFFFFFFFFu);      // narrow pulse widths: not read

    rig_->config->LogBoardInformation();
    const std::string log = ReadTextFile(GetDayLogPath());
    // Rows are numbered from 1, so this is board index 1. The search runs from the end to get the
    // row just written; one logged before the flash read would hold the blank number.
    const size_t row2 = log.rfind("板卡2:");
    ASSERT_NE(row2, std::string::npos);
    const std::string second = log.substr(row2, log.find('\n', row2) - row2);
    // The blanks on both sides keep a longer number that merely contains these digits from
    // matching.
    EXPECT_NE(second.find(" 头板编号:305419896 "), std::string::npos) << second;
    const size_t row1 = log.rfind("板卡1:");
    ASSERT_NE(row1, std::string::npos);
    const std::string first = log.substr(row1, log.find('\n', row1) - row1);
    // 4294967295 is 0xFFFFFFFF, four blank bytes.
    EXPECT_NE(first.find(" 头板编号:4294967295 "), std::string::npos) << first;
}

}  // namespace
