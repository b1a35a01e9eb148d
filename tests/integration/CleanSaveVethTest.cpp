// Cleaning procedures saved to a boardsim program over a veth pair: whole blocks go out directly
// with read-back while the board answers; while it is cut off (the program's own cut) every range
// goes to the EEPROM write queue and reaches the board once it is back. What the board holds is
// read from its EEPROM dump.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Message.h"
#include "operations/CleanProcedureSave.h"
#include "operations/EepromQueueWriter.h"
#include "platform/os/Folders.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"

#ifdef BOARDSIM_PROGRAM

namespace {

CleanProcedureTable TableOf(const std::vector<int>& steps, uint8_t seconds)
{
    CleanProcedureTable table;
    for (int n : steps) {
        CleanProcedure procedure;
        for (int i = 0; i < n; ++i) {
            CleanStep step;
            step.sleepSeconds = uint8_t(seconds + i % 5);
            step.stepName = GetCleanStepName(0);
            procedure.push_back(step);
        }
        table.push_back(procedure);
    }
    return table;
}

class CleanSaveVeth : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    }
    void TearDown() override
    {
        queueWriter_.reset();
        rig_.reset();
        net_.reset();
        if (!IsSkipped()) ProgramFolderTest::TearDown();
    }
    void StartBoard()
    {
        net_ = std::make_unique<VethNetwork>(1);
        ASSERT_TRUE(net_->ok()) << net_->error();
        image_ = startuprig::MakeImage(77, true, 8);
        const std::string seed = Exe("board-in.bin");
        std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char*>(image_.data()), std::streamsize(image_.size()));
        pid_ = net_->SpawnInBoardNamespace({BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(0), "--status-ms", "20",
                                            "--header-type", "4104", "--eeprom", seed, "--eeprom-out", Exe("board-out.bin")});
        ASSERT_GT(pid_, 0);
        const std::string pc = net_->PcAdapter(0);
        rig_ = std::make_unique<startuprig::Rig>(1, [&](BoardLinkSet& links) { links.SetBoardAdapters({pc}); }, 1.0);
        ASSERT_TRUE(rig_->Connect(20));
        settings_ = rig_->messages->GetMessage(CParamStore::kSettingsMessage);
        queueWriter_ = std::make_unique<EepromQueueWriter>(rig_->writeQueue);
        queueWriter_->SetWriteByte([this](uint32_t a, uint32_t v, int32_t b) { return rig_->eeprom->WriteEepromByte(a, v, b); });
        queueWriter_->SetLinkLostTest([this] { return rig_->links->IsLinkLost(); });
        queueWriter_->SetLinkUpTest([this] { return rig_->links->IsLinkUp(); });
        EepromImageWriter::Deps deps;
        deps.board0 = [this] { return rig_->links->Board(0); };
        deps.settings = settings_;
        deps.queue = &rig_->writeQueue;
        deps.isLinkLost = [this] { return rig_->links->IsLinkLost(); };
        imageWriter_ = std::make_unique<EepromImageWriter>(deps);
    }
    CleanSaveResult Save(const CleanProcedureTable& table)
    {
        return SaveCleanProceduresToBoard(*rig_->clean, *imageWriter_, rig_->writeQueue, settings_, table, {});
    }
    std::vector<uint8_t> BoardEeprom()
    {
        net_->Kill(pid_);
        std::ifstream in(Exe("board-out.bin"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    int Differences(const std::vector<uint8_t>& board, int from, int to)
    {
        int wrong = 0;
        for (int a = from; a <= to; ++a) wrong += board[size_t(a)] != settings_->rawbuf[a] ? 1 : 0;
        return wrong;
    }

    std::unique_ptr<VethNetwork> net_;
    pid_t pid_ = -1;
    std::vector<uint8_t> image_;
    std::unique_ptr<startuprig::Rig> rig_;
    _Message* settings_ = nullptr;
    std::unique_ptr<EepromQueueWriter> queueWriter_;
    std::unique_ptr<EepromImageWriter> imageWriter_;
};

TEST_F(CleanSaveVeth, DirectBlocksWhileLinkedAndTheQueueAcrossACut)
{
    StartBoard();
    queueWriter_->Start();
    // Linked: 1100..1724, of which the whole blocks 1152..1663 go out directly.
    CleanSaveResult saved = Save(TableOf({30, 26}, 1));
    EXPECT_EQ(saved.queuedRanges, 0);
    ASSERT_TRUE(WaitFor([&] { return rig_->writeQueue.PendingWrites().empty(); }, 120));

    // Cut off: both ranges of a table that passes the reserved gap go to the queue.
    ASSERT_EQ(kill(pid_, SIGUSR1), 0);
    ASSERT_TRUE(WaitFor([&] { return rig_->links->IsLinkLost(); }, 20));
    saved = Save(TableOf({22, 21, 21, 21, 21, 4}, 2));
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.queuedRanges, 2);
    EXPECT_GT(rig_->writeQueue.GetEepromQueueSize(), 1100u);
    ASSERT_EQ(kill(pid_, SIGUSR2), 0);
    ASSERT_TRUE(WaitFor([&] { return rig_->writeQueue.PendingWrites().empty(); }, 240));
    queueWriter_->Stop();

    const std::vector<uint8_t> board = BoardEeprom();
    ASSERT_GE(board.size(), size_t(9728));
    EXPECT_EQ(Differences(board, 1100, 2286), 0);
    EXPECT_EQ(Differences(board, 3996, 3996 + 4 + 4 * 11), 0);
    EXPECT_EQ(queueWriter_->GetFailedCount(), 0u);
}

}  // namespace

#endif
