// Cleaning procedures saved to a boardsim program over a veth pair: whole blocks go out directly
// with read-back while the board answers; while it is cut off (the program's own cut) every range
// goes to the EEPROM write queue and reaches the board once it is back, also when the cut comes in
// the middle of a save, which the operator then hears of once. What the board holds is read from
// its EEPROM dump.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Message.h"
#include "operations/settings/CleanProcedureSave.h"
#include "operations/settings/EepromQueueWriter.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/BuildPaths.h"

#ifdef BOARDSIM_PROGRAM

namespace {

// Builds one procedure for each entry of steps, with that many steps. The sleep times run in a
// cycle of five: seconds = 2 gives 2, 3, 4, 5, 6, 2 and so on. Another start value gives other
// bytes, so old data left on the board shows up as differences.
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

// Fixture that joins a board process, the link rig and the two writers. A save goes through
// imageWriter_, either straight to the board or into rig_->writeQueue, which queueWriter_ empties
// from its own thread. Afterwards the board's dump is compared with the settings buffer.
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
        // The queue writer calls into rig_ through its callbacks, and the rig uses an adapter of
        // net_, so each is taken down before what it depends on.
        queueWriter_.reset();
        rig_.reset();
        net_.reset();
        // The base SetUp is not reached when the test is skipped, so its TearDown must be left out
        // too.
        if (!IsSkipped()) ProgramFolderTest::TearDown();
    }
    void StartBoard()
    {
        net_ = std::make_unique<VethNetwork>(1);
        ASSERT_TRUE(net_->ok()) << net_->error();
        image_ = startuprig::MakeImage(77, true, 8);
        const std::string seed = Exe("board-in.bin");
        // The temporary stream is closed at the end of this statement, so the whole image is on
        // disk before the board program is started with it.
        std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char*>(image_.data()), std::streamsize(image_.size()));
        pid_ = net_->SpawnInBoardNamespace({BOARDSIM_PROGRAM, "--adapter", net_->BoardAdapter(0), "--status-ms", "20",
                                            "--header-type", "4104", "--eeprom", seed, "--eeprom-out", Exe("board-out.bin")});
        ASSERT_GT(pid_, 0);
        const std::string pc = net_->PcAdapter(0);
        rig_ = std::make_unique<startuprig::Rig>(1, [&](BoardLinkSet& links) { links.SetBoardAdapters({pc}); }, 1.0);
        ASSERT_TRUE(rig_->Connect(20));
        // Points into the rig's messages and is not freed here; it may be used only while rig_
        // exists.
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
        deps.isLinkUp = [this] { return rig_->links->IsLinkUp(); };
        // Answers 1 at once, as nobody is there to press a button. The text is turned into UTF-8
        // so that it can be compared with the queue writer's messages.
        deps.messageBox = [this](const std::u16string& text, const std::u16string&, uint32_t) {
            Notice(platform::Utf16ToUtf8(text));
            return 1;
        };
        imageWriter_ = std::make_unique<EepromImageWriter>(deps);
        queueWriter_->SetShowMessage([this](const std::string& zh, const std::string&, int, bool) { Notice(zh); });
    }
    // What the operator is told: the save's boxes and the write queue's messages.
    void Notice(const std::string& text)
    {
        // Notices can come from the thread that saves as well as from the queue writer, while the
        // test reads them; the lock covers both sides.
        std::lock_guard<std::mutex> hold(noticesLock_);
        notices_.push_back(text);
    }
    std::vector<std::string> Notices()
    {
        std::lock_guard<std::mutex> hold(noticesLock_);
        return notices_;
    }
    CleanSaveResult Save(const CleanProcedureTable& table)
    {
        return SaveCleanProceduresToBoard(*rig_->clean, *imageWriter_, settings_, table, {});
    }
    std::vector<uint8_t> BoardEeprom()
    {
        // The program is ended first so that its dump is complete when it is read. No test can
        // talk to the board after this call.
        net_->Kill(pid_);
        std::ifstream in(Exe("board-out.bin"), std::ios::binary);
        // A missing dump gives an empty vector, which the tests catch by its size before they
        // compare anything.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Both ends are included, and board must be longer than to. Counting all wrong bytes tells a
    // single slip from a block that never arrived.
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
    std::mutex noticesLock_;
    std::vector<std::string> notices_;
};

TEST_F(CleanSaveVeth, DirectBlocksWhileLinkedAndTheQueueAcrossACut)
{
    StartBoard();
    queueWriter_->Start();
    // Linked: 1100..1724, of which the whole blocks 1152..1663 go out directly.
    CleanSaveResult saved = Save(TableOf({30, 26}, 1));
    // Counts ranges left to the queue as a whole. The edge bytes outside the whole blocks,
    // 1100..1151 and 1664..1724, still pass through it, hence the wait for it to empty.
    EXPECT_EQ(saved.queuedRanges, 0);
    ASSERT_TRUE(WaitFor([&] { return rig_->writeQueue.PendingWrites().empty(); }, 120));

    // Cut off: both ranges of a table that passes the reserved gap go to the queue.
    ASSERT_EQ(kill(pid_, SIGUSR1), 0);
    // The save must start only after the link has noticed the cut, or it would begin with direct
    // blocks.
    ASSERT_TRUE(WaitFor([&] { return rig_->links->IsLinkLost(); }, 20));
    saved = Save(TableOf({22, 21, 21, 21, 21, 4}, 2));
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.queuedRanges, 2);
    // The ranges hold 1187 and 48 bytes, so a queue above 1100 shows that the first one went in
    // whole and not just its edges.
    EXPECT_GT(rig_->writeQueue.GetEepromQueueSize(), 1100u);
    ASSERT_EQ(kill(pid_, SIGUSR2), 0);
    ASSERT_TRUE(WaitFor([&] { return rig_->writeQueue.PendingWrites().empty(); }, 240));
    // Stopped before the board is ended, so the writer does not run against a dead board and its
    // failure count is final.
    queueWriter_->Stop();

    const std::vector<uint8_t> board = BoardEeprom();
    // The comparisons below read up to address 4044.
    ASSERT_GE(board.size(), size_t(9728));
    // The first five procedures have 22 + 4 * 21 = 106 steps. With 1 byte, 4 for each procedure
    // and 11 for each step this makes 1 + 20 + 1166 = 1187 bytes, from 1100 to 2286.
    EXPECT_EQ(Differences(board, 1100, 2286), 0);
    // The sixth procedure lies past the gap: 4 bytes and its 4 steps of 11 bytes each.
    EXPECT_EQ(Differences(board, 3996, 3996 + 4 + 4 * 11), 0);
    EXPECT_EQ(queueWriter_->GetFailedCount(), 0u);
}

TEST_F(CleanSaveVeth, ACutDuringTheSaveIsToldOnceAndTheWholeTableReachesTheBoardAfterIt)
{
    StartBoard();
    queueWriter_->Start();
    // The cut comes while the first range's blocks go out: its edge bytes are queued just before.
    CleanSaveResult saved;
    // Save blocks until it is done, so it needs its own thread for the cut to fall inside it. The
    // thread writes saved, which may be read only after join.
    std::thread save([&] { saved = Save(TableOf({22, 21, 21, 21, 21, 4}, 3)); });
    // The outcome is kept in a variable and asserted after join: leaving the test here with the
    // thread still joinable would end the whole program.
    const bool started = WaitFor([&] { return rig_->writeQueue.GetEepromQueueSize() > 0; }, 20);
    const bool cut = started && kill(pid_, SIGUSR1) == 0;
    save.join();
    ASSERT_TRUE(cut);
    EXPECT_TRUE(saved.saved);
    // How many blocks got through before the cut depends on timing, so only a lower limit is
    // certain.
    EXPECT_GE(saved.queuedRanges, 1);
    ASSERT_TRUE(WaitFor([&] { return rig_->links->IsLinkLost(); }, 20));
    ASSERT_TRUE(WaitFor([&] { return !Notices().empty(); }, 20));

    ASSERT_EQ(kill(pid_, SIGUSR2), 0);
    // An empty queue alone is not enough; the link must also have been seen to come back.
    ASSERT_TRUE(WaitFor([&] { return rig_->writeQueue.PendingWrites().empty() && !rig_->links->IsLinkLost(); }, 240));
    queueWriter_->Stop();
    // Compares the whole list, so a second notice or a different text fails. It comes after Stop,
    // when the writer can add no more.
    EXPECT_EQ(Notices(), std::vector<std::string>{EepromQueueWriter::kLinkLostTextZh});

    const std::vector<uint8_t> board = BoardEeprom();
    ASSERT_GE(board.size(), size_t(9728));
    // Covers the blocks sent before the cut as well as the queued bytes, so a block torn by the
    // cut would be found here.
    EXPECT_EQ(Differences(board, 1100, 2286), 0);
    EXPECT_EQ(Differences(board, 3996, 3996 + 4 + 4 * 11), 0);
    EXPECT_EQ(queueWriter_->GetFailedCount(), 0u);
}

}  // namespace

#endif
