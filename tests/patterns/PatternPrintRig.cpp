/*
 * Runs a pattern from its start to the fired passes and reduces rows and passes to dot counts that
 * can be compared. StartRig brings up boards, window, request table and pattern printing in that
 * order, and Print then takes counter readings, starts the pattern, optionally copies the queued
 * rows, lets the window's timer start the job and returns the differences. QueuedRows::Of and
 * OfBands run the same row conversion into a private queue, which gives a test the rows it should
 * expect. TearDown has to stop a waiting feeder before the objects it uses are released.
 */
#include "tests/patterns/PatternPrintRig.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/TextCodec.h"
#include "printdata/RipDataQueue.h"
#include "tools/boardsim/PassFiring.h"

namespace quenlotest {

// Index 0 stays zero because the inner loop starts at value 1.
std::array<uint64_t, 4> PlaneDots::ByValue() const
{
    std::array<uint64_t, 4> v{};
    for (const auto& plane : n)
        for (size_t k = 1; k < 4; ++k) v[k] += plane[k];
    return v;
}

// The size index runs against the dot value: value 3 lands in slot 0, value 2 in slot 1 and value
// 1 in slot 2.
std::array<std::array<uint64_t, 3>, 4> PlaneDots::BySize() const
{
    std::array<std::array<uint64_t, 3>, 4> s{};
    for (size_t p = 0; p < 4; ++p)
        for (size_t k = 1; k < 4; ++k) s[p][3 - k] = n[p][k];
    return s;
}

uint64_t PlaneDots::Total() const
{
    uint64_t t = 0;
    for (uint64_t v : ByValue()) t += v;
    return t;
}

// Line i belongs to plane i % 4, and each byte holds four 2-bit dots with the leftmost in the high
// bits: 0xE4 gives the values 3, 2, 1, 0.
PlaneDots QueuedRows::Dots() const
{
    PlaneDots d;
    for (size_t i = 0; i < lines.size(); ++i)
        for (uint8_t byte : lines[i])
            for (int shift = 6; shift >= 0; shift -= 2) ++d.n[i % 4][(byte >> shift) & 3];
    // The loop also counted blank dots under value 0. They are cleared so that n can be compared
    // whole with the counts of the fired passes.
    for (auto& plane : d.n) plane[0] = 0;
    return d;
}

namespace {

// Empties the queue. The loop ends as soon as nothing is pending, so whoever fills the queue must
// have finished, or later rows are missed. The line is added before the pop because the pop writes
// into it; a failed pop removes it again.
QueuedRows TakeAll(RipDataQueue& queue)
{
    QueuedRows rows;
    rows.header = queue.GetHeader();
    const size_t bytes = rows.header.bytesPerLine;
    while (queue.GetPendingCount() > 0) {
        rows.lines.emplace_back(bytes);
        if (!queue.PopInto(rows.lines.back().data(), bytes)) {
            rows.lines.pop_back();
            break;
        }
    }
    return rows;
}

// For a feed that runs to its end on the calling thread: it is never told to stop, and its waits
// return at once.
PatternFeedControl Unstopped()
{
    PatternFeedControl c;
    c.stop = [] { return false; };
    c.sleep = [](int) {};
    return c;
}

}  // namespace

// Nothing drains the private queue until the feed returns, so the drawing has to fit into it. For
// a comparison with printed rows, xDpi should come from their header, as the line length depends
// on the resolution.
QueuedRows QueuedRows::Of(const platform::gfx::Bitmap& bitmap, const platform::gfx::Bitmap* overlay, int xDpi)
{
    RipDataQueue queue;
    EXPECT_TRUE(QueuePatternBitmap(bitmap, queue, 1, 0, 0, xDpi, 600, overlay, nullptr, Unstopped()));
    return TakeAll(queue);
}

QueuedRows QueuedRows::OfBands(const PatternBands& bands, int repeat, int xDpi)
{
    RipDataQueue queue;
    EXPECT_TRUE(QueuePatternBands(bands, queue, repeat, xDpi, 600, Unstopped()));
    return TakeAll(queue);
}

std::array<uint64_t, 4> FiredDots(const std::vector<FiredPass>& passes)
{
    std::array<uint64_t, 4> v{};
    for (const FiredPass& pass : passes) ForEachDot(pass, [&](uint32_t, int value) { ++v[size_t(value)]; });
    return v;
}

PlaneDots FiredPlaneDots(const std::vector<FiredPass>& passes, int wordBytes)
{
    PlaneDots d;
    for (const FiredPass& pass : passes)
        ForEachHeadDot(pass, wordBytes, [&](uint32_t, int, int line, int value) {
            ++d.n[size_t(NozzleOfLine16(line).row % 4)][size_t(value)];
        });
    return d;
}

// Files and settings come before the boards and the window that read them. A failed assert returns
// only from here and leaves requests_ and patterns_ null, which Request and Print check; callers
// wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void PatternPrintRig::StartRig(const std::string& printerType, int boards,
                               const std::vector<std::pair<const char*, double>>& settings)
{
    WriteExeFile("board.txt", std::to_string(boards));
    WriteExeFile("printerdef.txt", printerType);
    std::vector<uint8_t> image = MainBoardImage(boards);
    for (const auto& [key, value] : settings) SetSetting(image, key, value);
    StartBoards(boards, image);
    window_ = MakeWindow();
    window_->StartWindowThreads();
    window_->StartSupervisionThreads();
    ASSERT_TRUE(WaitForLinks(*window_));
    ASSERT_TRUE(ApplyWorkPrinterSettingsOnceHeadsReported());
    std::vector<std::string> changes;
    // Channels 0 to 15 get planes 0, 1, 2, 3, 0 and so on; channel 6 takes plane 2. FiredPlaneDots
    // relies on this mapping when it turns a nozzle row into a plane.
    for (int i = 0; i < 16; ++i) window_->Store().SetParam("m_ink_sequence" + std::to_string(i), i % 4, changes);
    window_->Config().SetRipCacheJob(false);
    requests_ = std::make_unique<MainDialogRequests>(*window_, MainDialogRequests::DialogSide{});
    patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);
    // A test that draws its own copy sets the same caption, otherwise the text in the two drawings
    // would differ.
    window_->Canvas().SetCaption("T");
}

void PatternPrintRig::TearDown()
{
    // A feeder still waiting for room in the queue ends before the window goes.
    g_stopPatternFeed = 1;
    // patterns_ was built on requests_ and the window, so it goes first. The stop flag is global
    // and is lowered afterwards, or it would still be set for the next test's feed.
    patterns_.reset();
    requests_.reset();
    g_stopPatternFeed = 0;
    QuenloTest::TearDown();
}

// The dispatch runs on the UI thread and the call returns once the gate reports the drawing done.
// The result stays -1 if the rig never started or the send did not run.
intptr_t PatternPrintRig::Request(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    intptr_t result = -1;
    if (!requests_) {
        ADD_FAILURE() << "the rig did not start";
        return result;
    }
    EXPECT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(message, wParam, lParam); }));
    patterns_->Gate().WaitDrawn();
    return result;
}

PatternPrint PatternPrintRig::Print(const std::function<intptr_t()>& start, bool capture,
                                    const std::function<bool(size_t firedPasses)>& cancelWhen, double seconds)
{
    PatternPrint out;
    if (!patterns_) {
        ADD_FAILURE() << "the rig did not start";
        return out;
    }
    // The boards and the ink counter keep counting across jobs, so these readings are taken before
    // the start and subtracted at the end. That lets one test print several times on the same rig.
    const size_t firedBefore = sims_[0]->FiredPasses();
    const uint64_t repeatedBefore = sims_[0]->PrintData().media.repeatedCommands;
    const int jobsBefore = window_->PrintThreadStartCount();
    std::array<std::array<uint64_t, 3>, 4> before{};
    for (int c = 0; c < 4; ++c)
        for (int z = 0; z < 3; ++z) before[size_t(c)][size_t(z)] = window_->GetInkDayCounter().GetCount(c, z);

    out.result = start();
    // A refused start queues no rows to wait for; the caller sees its result with ended still
    // false.
    if (out.result != 0) return out;
    if (!Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, std::max(seconds, kHeavyWorkSeconds))) {
        ADD_FAILURE() << "no rows queued\n" << Shown();
        return out;
    }
    if (capture) {
        // All rows are in once the thread ends; they go back unchanged for the job.
        patterns_->Printer().Join();
        RipDataQueue& queue = window_->RipQueue();
        // The rows must be back before the timer step below, since the job prints from this queue.
        out.rows = TakeAll(queue);
        for (const auto& line : out.rows.lines)
            queue.PushLines(reinterpret_cast<const char*>(line.data()), int(line.size()), 1);
    }
    EXPECT_TRUE(ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); }));
    // Both conditions are needed: printJobRunning is also 0 before the job begins, so the raised
    // start count is what tells a finished job from one not yet started.
    const auto ended = [&] {
        return window_->PrintThreadStartCount() == jobsBefore + 1 && window_->State().printJobRunning.load() == 0;
    };
    if (cancelWhen) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!ended() && std::chrono::steady_clock::now() < end) {
            // The count passed in is board 0's running total, not this job's passes, so a caller
            // adds its own earlier reading, as in firedBefore + 3. The poll runs every 100 ms, and
            // a few more passes may fire before the cancel takes effect.
            if (cancelWhen(sims_[0]->FiredPasses())) {
                window_->CancelPrint();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    out.ended = Eventually(ended, seconds);
    EXPECT_TRUE(out.ended) << Shown();
    const BandBufferState board = sims_[0]->PrintData();
    if (board.media.fired.size() > firedBefore)
        out.fired.assign(board.media.fired.begin() + std::ptrdiff_t(firedBefore), board.media.fired.end());
    out.repeatedCommands = board.media.repeatedCommands - repeatedBefore;
    for (int c = 0; c < 4; ++c)
        for (int z = 0; z < 3; ++z)
            out.sent[size_t(c)][size_t(z)] = window_->GetInkDayCounter().GetCount(c, z) - before[size_t(c)][size_t(z)];
    return out;
}

std::string PatternPrintRig::Shown() const
{
    std::string text;
    for (const auto& s : script_.Shown()) text += platform::Utf16ToUtf8(s.box.text) + "\n";
    const std::string log = ReadTextFile(GetDayLogPath());
    size_t from = log.size();
    // Steps back one newline at a time, at most 80 times. A shorter log ends in npos, and the
    // whole of it is then returned.
    for (int lines = 0; lines < 80 && from != 0 && from != std::string::npos; ++lines) from = log.rfind('\n', from - 1);
    return text + "day log:\n" + log.substr(from == std::string::npos ? 0 : from);
}

}  // namespace quenlotest
