#pragma once
// A main window over one simulated board with the main dialog's request table and the program's
// pattern printing installed, for tests that send pattern requests and read what a start leaves:
// the pass table, the marks and the rows queued for the job (drained by the test, no job runs).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "patterns/PatternPrinting.h"
#include "shell/MainDialogRequests.h"
#include "tests/mainwindow/QuenloFixture.h"

// Built with AddressSanitizer or ThreadSanitizer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PATTERN_PRINT_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PATTERN_PRINT_UNDER_SANITIZER 1
#endif
#endif

// The sweeps of many requests through the pattern thread, each drawing its pattern: under the
// sanitizers they were a third of the pattern suite's time there, and the suite's other cases start
// and print through the same thread and tables; the gcc run (test_uninstrumented in CI) sweeps them.
#ifdef PATTERN_PRINT_UNDER_SANITIZER
#define SKIP_REQUEST_SWEEP_UNDER_SANITIZERS() GTEST_SKIP() << "a sweep of requests: the gcc run makes it"
#else
#define SKIP_REQUEST_SWEEP_UNDER_SANITIZERS() (void)0
#endif

namespace quenlotest {

class PatternWindowTest : public QuenloTest {
protected:
    // `printerType` empty: the program's default type. `applyPrinterSettings`: the window takes
    // the work printer settings of that type, as after the start-up read.
    void StartWindow(const std::string& printerType, bool applyPrinterSettings = true)
    {
        WriteExeFile("board.txt", "1");
        if (!printerType.empty()) WriteExeFile("printerdef.txt", printerType);
        StartBoards(1);
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        if (applyPrinterSettings) {
            ASSERT_TRUE(ui_->Loop().Send([&] { window_->ApplyWorkPrinterSettings(); }));
        }
        requests_ = std::make_unique<MainDialogRequests>(*window_, MainDialogRequests::DialogSide{});
        patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);
    }
    void TearDown() override
    {
        // A feeder still waiting for room in the queue ends before the window goes.
        g_stopPatternFeed = 1;
        patterns_.reset();
        requests_.reset();
        g_stopPatternFeed = 0;
        QuenloTest::TearDown();
    }
    intptr_t Request(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        intptr_t result = -1;
        EXPECT_TRUE(ui_->Loop().Send([&] { result = requests_->Dispatch(message, wParam, lParam); }));
        patterns_->Gate().WaitDrawn();
        return result;
    }
    // Takes every pending row out of the queue, each cut or padded to the header's bytes per line.
    std::vector<std::vector<uint8_t>> Drain()
    {
        std::vector<std::vector<uint8_t>> lines;
        const int L = int(window_->RipQueue().GetHeader().bytesPerLine);
        std::vector<uint8_t> line(size_t(L > 0 ? L : 16));
        while (window_->RipQueue().GetPendingCount() > 0) {
            window_->RipQueue().PopInto(line.data(), line.size());
            lines.push_back(line);
        }
        return lines;
    }
    // As Drain, keeping nothing; the number of rows taken.
    size_t Discard()
    {
        std::vector<uint8_t> line(16);
        size_t rows = 0;
        for (; window_->RipQueue().GetPendingCount() > 0; ++rows) window_->RipQueue().PopInto(line.data(), line.size());
        return rows;
    }

    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<PatternPrinting> patterns_;
};

}  // namespace quenlotest
