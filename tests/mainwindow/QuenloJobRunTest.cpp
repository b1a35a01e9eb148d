// The window's side of the job run over a simulated board: the pass command and the stop command
// reach the board with their fields, through the job-run services and through the supervision's
// sender.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "WholeJobRig.h"
#include "history/HistoryPaths.h"
#include "mainwindow/CQuenloJobRun.h"
#include "platform/os/TextCodec.h"
#include "printjob/routine/JobRunServices.h"
#include "printjob/transmit/PassCommand.h"
#include "tests/history/PythonReader.h"
#include "tools/boardsim/FaultPlan.h"

namespace quenlotest {
namespace {

class QuenloJobRun : public WholeJobRig {};

std::string Shown(const platform::ui::ScriptedPrompts& script)
{
    std::string text;
    for (const auto& s : script.Shown()) text += platform::Utf16ToUtf8(s.box.text) + "\n";
    return text;
}

TEST_F(QuenloJobRun, PassAndStopCommandsReachTheBoard)
{
    WriteExeFile("board.txt", "1");
    StartBoards(1);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    auto run = MakeQuenloJobRun(*window_);

    // Board 0, direction 1, 1 head, x frequency 2, start 1234, 40 columns, fire frequency 100,
    // 500 pulses of feed, band 0.
    EXPECT_EQ(run->SendPassCommand(0, 1, 1, 2, 1234, 40, 100, 500, 1, 0), kPassCommandSent) << Shown(script_);
    BandBufferState board = sims_[0]->PrintData();
    ASSERT_EQ(board.commands.size(), 1u);
    const auto& fields = board.commands[0].fields;
    EXPECT_EQ(fields.at("FireNO_1_pass"), 40);
    EXPECT_EQ(fields.at("startpose"), 1234);
    EXPECT_EQ(fields.at("ystep"), 500);
    EXPECT_EQ(board.commands[0].byte31 & 1, 1);

    const PRINTCMDINFO stop(0, 2, 255, 0, kFireStop, 0, 0, 1, 0, -1, 0, 0, 0);
    EXPECT_EQ(SendQuenloPassCommand(*window_, window_->Links().Board(0), stop, 0), kPassCommandSent);
    board = sims_[0]->PrintData();
    ASSERT_EQ(board.commands.size(), 2u);
    EXPECT_EQ(board.commands[1].fields.at("FireNO_1_pass"), kFireStop);
    EXPECT_EQ(board.commands[1].byte31 & 1, 0);
}

class QuenloWholeJob : public QuenloJobRun {
protected:
    // One board, one head; the pass-command thread runs as the window set-up starts it.
    void StartWindow()
    {
        ASSERT_TRUE(StartJobWindow());
        threads_ = CountThreads();
    }
    // Starts the PRN job of `rows` rows as the hot folder does (the file goes after the job).
    bool StartJob(const std::string& name, uint32_t rows) { return StartPrnJob(name, Shape(rows)); }
    std::string Why()
    {
        const BandBufferState b = sims_[0]->PrintData();
        return Shown(script_) + " commands " + std::to_string(b.commands.size()) + " fired " +
               std::to_string(b.media.fired.size()) + " held " + std::to_string(b.HeldInOrder()) + "/" +
               std::to_string(b.frameCount) + " queue " + std::to_string(window_->GetPassCommandQueue().Size()) +
               " paused " + std::to_string(window_->State().paused.load()) + " cancel " +
               std::to_string(window_->State().cancelRequest.load());
    }
    static uint64_t PassCommands(const BandBufferState& board, size_t from = 0)
    {
        uint64_t n = 0;
        for (size_t k = from; k < board.commands.size(); ++k) {
            const double fire = board.commands[k].fields.at("FireNO_1_pass");
            n += board.commands[k].fields.at("command") == 10 && fire != kFireStop && fire != kFirePause &&
                 fire != kFireResume;
        }
        return n;
    }
    Json::Value History() { return ReadWithPython("print", GetPrintHistoryFolder() + kPrintHistoryFileName, Exe("out.json")); }
    int threads_ = 0;
};

// A whole job through the window's print-job thread: the routine sets the job up, the band
// senders and the pass-command thread reach the simulated board, every pass is fired once with all
// its frames, the history record is completed and no thread is left behind.
TEST_F(QuenloWholeJob, EveryPassIsFiredOnceAndTheRecordCompleted)
{
    StartWindow();
    ASSERT_TRUE(StartJob("whole", 2400));
    ASSERT_TRUE(JobEnds(1)) << Why();

    const BandBufferState board = sims_[0]->PrintData();
    ASSERT_GE(board.media.fired.size(), 2u) << Why();
    EXPECT_EQ(board.media.fired.size() + board.media.repeatedCommands, PassCommands(board));
    for (size_t p = 0; p < board.media.fired.size(); ++p) {
        const FiredPass& pass = board.media.fired[p];
        EXPECT_EQ(pass.frames.size(), uint64_t(pass.columns) * pass.headsPerColumn) << p;  // the board's heads per column
        for (const auto& frame : pass.frames)
            EXPECT_FALSE(frame.empty()) << p;  // every frame of the band arrived before it fired
        if (p > 0) {
            EXPECT_GT(pass.bandIndex, board.media.fired[p - 1].bandIndex);
        }
    }
    EXPECT_GT(board.media.mediaPulses, 0);
    EXPECT_EQ(window_->State().printing.load(), 0);
    EXPECT_EQ(window_->State().cancelRequest.load(), 0);
    const Json::Value out = History();
    ASSERT_EQ(out["records"].size(), 1u);
    EXPECT_EQ(out["records"][0]["cancelMark"].asString(), "N");
    EXPECT_EQ(out["records"][0]["jobName"]["text"].asString(), "whole");
    const Json::Value& record = out["records"][0];
    EXPECT_EQ(record["copiesDone"].asDouble(), 1.0);
    EXPECT_NEAR(record["length"].asDouble(), 2400 / 600.0 * 0.0254, 1e-9);  // the job's rows in metres
    // The drops of each size equal the input raster's dots of that value (1 small, 2 middle, 3 big).
    const std::array<double, 4> dots = RasterDots(Shape(2400));
    EXPECT_EQ(record["smallDrops"].asDouble(), dots[1]);
    EXPECT_EQ(record["middleDrops"].asDouble(), dots[2]);
    EXPECT_EQ(record["bigDrops"].asDouble(), dots[3]);
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads_; })) << CountThreads() << " > " << threads_;
}

// The window's x print resolution is the store's from the start, with no settings request run
// before: a job's record counts its passes at it.
TEST_F(QuenloWholeJob, TheRecordCountsPassesAtTheStoresXPrintResolution)
{
    StartWindow();
    std::vector<std::string> changes;
    const struct {
        int index;
        double dpi;
    } cases[] = {{1, 720}, {3, 600}, {0, 360}};
    for (const auto& c : cases) {
        window_->Store().SetParam("m_x_print_Resolution", c.index, changes);
        EXPECT_EQ(window_->GetXPrintResolution(), c.dpi) << c.index;
    }
    // A 360 x 600 dpi job at 360 dpi: one pass per row set, never 0.
    ASSERT_TRUE(StartJob("passes", 1200));
    ASSERT_TRUE(JobEnds(1)) << Why();
    const Json::Value out = History();
    ASSERT_EQ(out["records"].size(), 1u);
    EXPECT_GE(out["records"][0]["passCount"].asDouble(), 1.0);
}

// Paused after its first fired pass and resumed, a job leaves the same printed media as the same
// job run through without a pause on a fresh window and board.
TEST_F(QuenloWholeJob, PauseAndResumePrintTheSameMedia)
{
    StartWindow();
    ASSERT_TRUE(StartJob("same", 2400));
    ASSERT_TRUE(JobEnds(1)) << Why();
    const PrintedMedia straight = sims_[0]->PrintData().media;
    ASSERT_GE(straight.fired.size(), 2u);
    window_.reset();
    for (auto& sim : sims_) sim->Stop();
    sims_.clear();
    ports_.clear();
    codecs_.clear();

    StartWindow();
    ASSERT_TRUE(StartJob("same", 2400));
    ASSERT_TRUE(Eventually([&] { return sims_[0]->FiredPasses() >= 1; }, 60)) << Why();
    MachineState& s = window_->State();
    s.pauseRequest = 1;
    window_->PausePrintAsync();
    ASSERT_TRUE(Eventually([&] { return s.paused.load() != 0; }, 30)) << Why();
    const size_t atPause = sims_[0]->FiredPasses();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sims_[0]->FiredPasses(), atPause);  // nothing fires while paused
    s.operatorPause = 0;
    s.resumeRequest = 1;  // what the continue button does once its checks pass
    ASSERT_TRUE(JobEnds(1)) << Why();

    const PrintedMedia media = sims_[0]->PrintData().media;
    ASSERT_EQ(media.fired.size(), straight.fired.size()) << Why();
    EXPECT_EQ(media.mediaPulses, straight.mediaPulses);
    for (size_t p = 0; p < straight.fired.size(); ++p) {
        SCOPED_TRACE(p);
        const FiredPass& a = straight.fired[p];
        const FiredPass& b = media.fired[p];
        EXPECT_EQ(a.bandIndex, b.bandIndex);
        EXPECT_EQ(a.direction, b.direction);
        EXPECT_EQ(a.startPosition, b.startPosition);
        EXPECT_EQ(a.columns, b.columns);
        EXPECT_EQ(a.mediaAt, b.mediaAt);
        EXPECT_EQ(a.frames.size(), b.frames.size());
    }
    const Json::Value out = History();
    ASSERT_EQ(out["records"].size(), 2u);
    EXPECT_EQ(out["records"][1]["cancelMark"].asString(), "N");
    // The engine's ink counter over the whole job (the frame data itself differs from run to run).
    for (const char* drops : {"smallDrops", "middleDrops", "bigDrops"})
        EXPECT_EQ(out["records"][1][drops].asDouble(), out["records"][0][drops].asDouble()) << drops;
}

// Cancelled while it prints: the job ends at once with its record marked 'Y'; no further pass,
// no stop command and no end-of-job steps reach the board, and no thread is left.
TEST_F(QuenloWholeJob, CancelWhilePrintingEndsTheJob)
{
    StartWindow();
    ASSERT_TRUE(StartJob("cancelled", 6000));
    ASSERT_TRUE(Eventually([&] { return sims_[0]->FiredPasses() >= 1; }, 60)) << Why();
    window_->CancelPrint();
    ASSERT_TRUE(JobEnds(1)) << Why();
    const BandBufferState board = sims_[0]->PrintData();
    EXPECT_LE(board.media.fired.size(), 3u);  // of 8 passes
    size_t firstPass = board.commands.size();
    for (size_t k = 0; k < board.commands.size(); ++k)
        if (PassCommands(board, k) > 0 && PassCommands(board, k + 1) < PassCommands(board, k)) {
            firstPass = k;
            break;
        }
    ASSERT_LT(firstPass, board.commands.size());
    for (size_t k = firstPass; k < board.commands.size(); ++k)
        EXPECT_NE(board.commands[k].fields.at("FireNO_1_pass"), kFireStop) << k;
    const Json::Value out = History();
    ASSERT_EQ(out["records"].size(), 1u);
    EXPECT_EQ(out["records"][0]["cancelMark"].asString(), "Y");
    EXPECT_EQ(window_->State().cancelRequest.load(), 0);  // cleared for the next job
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads_; })) << CountThreads() << " > " << threads_;
}

// A Y motor that never stops after the job-space move ends the job without a message and without
// a pass; the engine job is closed on that way out, so the next job prints whole.
TEST_F(QuenloWholeJob, YMotorThatNeverStopsAfterTheJobSpaceEndsTheJob)
{
    StartWindow();
    std::vector<std::string> changes;
    window_->Store().SetParam("m_y_job_space", 5, changes);  // mm fed before the first printed pass
    ASSERT_EQ(window_->Store().GetValue("m_y_job_space"), 5);
    window_->Motion().SetMotionWaitLimit(1);
    FaultPlan stalled;
    stalled.stallMotors = true;
    sims_[0]->SetFaults(stalled);
    ASSERT_TRUE(StartJob("stalled", 2400));
    ASSERT_TRUE(JobEnds(1)) << Why();
    const BandBufferState board = sims_[0]->PrintData();
    EXPECT_TRUE(board.media.fired.empty()) << Why();
    EXPECT_EQ(PassCommands(board), 0u);
    EXPECT_TRUE(script_.Shown().empty()) << Shown(script_);
    EXPECT_EQ(window_->State().printing.load(), 0);
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads_; })) << CountThreads() << " > " << threads_;

    sims_[0]->SetFaults(FaultPlan{});
    ASSERT_TRUE(StartJob("after", 2400));
    ASSERT_TRUE(JobEnds(2)) << Why();
    EXPECT_GE(sims_[0]->FiredPasses(), 2u) << Why();
}

// An ink stack that does not come home asks whether to print on; No ends the job before the
// boards get a pass.
TEST_F(QuenloWholeJob, InkStackPromptAnsweredNoEndsTheJobBeforeAnyPass)
{
    StartWindow();
    window_->Motion().SetMotionWaitLimit(1);
    sims_[0]->SetMotorPosition(3, 100);  // the ink stack motor, off its origin
    FaultPlan ignored;
    ignored.ignoreMotion = -1;  // the homing is acknowledged but never carried out
    sims_[0]->SetFaults(ignored);
    script_.AnswerMessageBox(platform::ui::IDNO);
    ASSERT_TRUE(StartJob("no", 2400));
    ASSERT_TRUE(JobEnds(1)) << Why();
    // The job routine's question ("...继续打印?") or, when its pass thread looks first, the pass
    // command's ("...继续？"): either No ends the job.
    const std::string shown = Shown(script_);
    EXPECT_TRUE(shown.find("墨栈回原点失败,是否继续") != std::string::npos ||
                shown.find("Ink stack back to the origin of failure,Do you want to continue") != std::string::npos)
        << shown;
    const BandBufferState board = sims_[0]->PrintData();
    EXPECT_TRUE(board.media.fired.empty()) << Why();
    EXPECT_EQ(PassCommands(board), 0u);
    EXPECT_EQ(window_->State().printing.load(), 0);
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads_; })) << CountThreads() << " > " << threads_;
}

// A board that falls silent in the middle of the job (the adapter gone): its pass command finds no
// answer, the job is cancelled and ends; nothing more is fired, the cancel request is cleared for
// the next job and no sender or job thread is left waiting for the board.
TEST_F(QuenloWholeJob, BoardGoneMidJobEndsTheJob)
{
    StartWindow();
    ASSERT_TRUE(StartJob("gone", 6000));
    ASSERT_TRUE(Eventually([&] { return sims_[0]->FiredPasses() >= 1; }, 60)) << Why();
    FaultPlan silent;
    silent.silent = true;
    silent.dropIncoming = -1;
    sims_[0]->SetFaults(silent);
    const size_t firedAtLoss = sims_[0]->FiredPasses();
    ASSERT_TRUE(JobEnds(1)) << Why();
    EXPECT_LE(sims_[0]->FiredPasses(), firedAtLoss + 1) << Why();  // at most the pass in flight
    EXPECT_EQ(window_->State().printing.load(), 0);
    EXPECT_EQ(window_->State().cancelRequest.load(), 0);
    const Json::Value out = History();
    ASSERT_EQ(out["records"].size(), 1u);
    EXPECT_EQ(out["records"][0]["cancelMark"].asString(), "Y");
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads_; })) << CountThreads() << " > " << threads_;
}

// The board comes back after a link failure ended the job: no pass command of the ended job is
// left queued, and none is fired.
TEST_F(QuenloWholeJob, ABoardBackAfterALinkFailureFiresNothingOfTheEndedJob)
{
    StartWindow();
    ASSERT_TRUE(StartJob("back", 6000));
    ASSERT_TRUE(Eventually([&] { return sims_[0]->FiredPasses() >= 1; }, 60)) << Why();
    FaultPlan silent;
    silent.silent = true;
    silent.dropIncoming = -1;
    sims_[0]->SetFaults(silent);
    const size_t firedAtLoss = sims_[0]->FiredPasses();
    ASSERT_TRUE(JobEnds(1)) << Why();
    EXPECT_EQ(window_->GetPassCommandQueue().Size(), 0u) << Why();
    sims_[0]->SetFaults(FaultPlan());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LE(sims_[0]->FiredPasses(), firedAtLoss + 1) << Why();
    EXPECT_EQ(window_->GetPassCommandQueue().Size(), 0u) << Why();
}

}  // namespace
}  // namespace quenlotest
