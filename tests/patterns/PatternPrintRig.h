#pragma once
// A pattern printed end to end: a main window over simulated boards in memory, the main dialog's
// request table with the program's pattern printing, a start through the table (or any start),
// the rows it queued, the job the window's timer starts, and what the boards fired.
//
//   class MyPatterns : public PatternPrintRig {};
//   TEST_F(MyPatterns, Prints) {
//       ASSERT_NO_FATAL_FAILURE(StartRig("A_B_1H_1G"));
//       const PatternPrint p = Print([&] { return Request(request::U(120)); });
//       ASSERT_TRUE(p.ended);
//       EXPECT_EQ(p.rows.lines, QueuedRows::Of(bitmap, nullptr, p.rows.header.xDpi).lines);  // queue == drawing
//       EXPECT_EQ(FiredPlaneDots(p.fired).n, p.rows.Dots().n);                            // media == rows
//       EXPECT_EQ(p.sent, p.rows.Dots().BySize());                                      // drops sent, by plane
//   }
//
// Print waits for the pattern thread, takes the queued rows out and puts them back unchanged, so
// only patterns whose rows fit the queue before the job starts (well under 22500 rows: the queue
// throttles past 90000 lines) can be captured; those fed band by band while their job prints (a
// worker, the 1000-fold series) pass `capture = false` and get no rows. Keep canvases small: the
// board keeps every fired pass with its frames (about 8 x 832 bytes per column).
#include <gtest/gtest.h>

#include "tests/patterns/PatternWindowFixture.h"  // PATTERN_PRINT_UNDER_SANITIZER

// The families all run the same threads (pattern thread, job routine, band sender, boards): under
// ThreadSanitizer, where each whole print costs a minute, one of them stands for the rest.
#if defined(__SANITIZE_THREAD__)
#define SKIP_FAMILY_PRINT_UNDER_TSAN() GTEST_SKIP() << "one family print stands for the others under ThreadSanitizer"
#else
#define SKIP_FAMILY_PRINT_UNDER_TSAN() (void)0
#endif

// A group calibration pass is three copies across (about 13,000 frames); the simulated board copies
// every fired pass into its record of the media, which under a sanitizer's allocator on a loaded
// machine can outlast the 4 s a board has to answer, and the job then ends on a lost link. The gcc
// run prints them in full.
#ifdef PATTERN_PRINT_UNDER_SANITIZER
#define SKIP_WIDE_PASS_PRINT_UNDER_SANITIZERS() GTEST_SKIP() << "wide-pass print: the board model is too slow under sanitizers"
#else
#define SKIP_WIDE_PASS_PRINT_UNDER_SANITIZERS() (void)0
#endif

// The same under AddressSanitizer: the family and calibration prints were a third of the pattern
// suite's time there, all through one path that the family print kept runs under it; the gcc run
// (test_uninstrumented in CI) prints every one of them.
#ifdef PATTERN_PRINT_UNDER_SANITIZER
#define SKIP_FAMILY_PRINT_UNDER_SANITIZERS() GTEST_SKIP() << "one family print stands for the others under the sanitizers"
#else
#define SKIP_FAMILY_PRINT_UNDER_SANITIZERS() (void)0
#endif

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "patterns/PatternPrinting.h"
#include "patterns/PatternRows.h"
#include "printdata/PrnHeader.h"
#include "shell/MainDialogRequests.h"
#include "tests/mainwindow/QuenloFixture.h"

namespace quenlotest {

// Dots by plane (Y M C K) and value (1..3; index 0 unused).
struct PlaneDots {
    std::array<std::array<uint64_t, 4>, 4> n{};
    // Summed over the planes, index = value.
    std::array<uint64_t, 4> ByValue() const;
    // As the ink day counter keeps drops: [plane][3 - value].
    std::array<std::array<uint64_t, 3>, 4> BySize() const;
    uint64_t Total() const;
};

// Rows as a pattern feeds them into the RIP queue: four plane lines per bitmap row.
struct QueuedRows {
    PRN_HEADER header{};
    std::vector<std::vector<uint8_t>> lines;  // each header.bytesPerLine long

    PlaneDots Dots() const;
    // The landed conversion into a queue of its own.
    static QueuedRows Of(const platform::gfx::Bitmap& bitmap, const platform::gfx::Bitmap* overlay, int xDpi);
    static QueuedRows OfBands(const PatternBands& bands, int repeat, int xDpi);
};

// The dots of fired passes by value (index = value).
std::array<uint64_t, 4> FiredDots(const std::vector<FiredPass>& passes);
// The same by the plane each nozzle row prints under the rig's ink order (row r: channel r % 4,
// plane r % 4), read through the head board's wiring (16-bit words: the simulated head board).
PlaneDots FiredPlaneDots(const std::vector<FiredPass>& passes, int wordBytes = 2);

struct PatternPrint {
    intptr_t result = -1;   // what the start answered
    bool ended = false;     // the job ran and ended
    QueuedRows rows;        // empty unless captured
    std::vector<FiredPass> fired;  // board 0's passes of this job
    std::array<std::array<uint64_t, 3>, 4> sent{};  // drops the job sent, [plane][size]
    uint64_t repeatedCommands = 0;
};

class PatternPrintRig : public QuenloTest {
protected:
    // One window over `boards` boards of eight heads with the printer type's work settings; the
    // ink order puts channel c on plane c % 4; the canvas has a fixed caption (no time stamp).
    // `settings` are "EEPROM设置" values put into board 0's image before the boards start.
    void StartRig(const std::string& printerType, int boards = 1,
                  const std::vector<std::pair<const char*, double>>& settings = {});
    void TearDown() override;

    // A request through the table on the UI thread.
    intptr_t Request(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Runs `start` (answering the start's result), waits for rows, starts the job through the
    // window's timer and waits for its end. `cancelWhen` (the passes board 0 has fired so far)
    // is polled while the job prints; once it answers true the job is cancelled.
    PatternPrint Print(const std::function<intptr_t()>& start, bool capture = true,
                       const std::function<bool(size_t firedPasses)>& cancelWhen = {}, double seconds = 120);
    // The messages shown so far and the day log's last lines, for failure output.
    std::string Shown() const;

    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<PatternPrinting> patterns_;
};

}  // namespace quenlotest
