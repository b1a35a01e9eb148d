/*
 * Checks that ExitProcess runs the registered flushers first, then calls the hook in scope or,
 * without one, ends the process with the given code.
 */
#include "platform/os/ProcessExit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string& Trace() {
  static std::string trace;  // outlives the test: flushers stay registered
  return trace;
}

TEST(ExitProcess, RunsFlushersThenTheHookInsteadOfExiting) {
  std::string& trace = Trace();
  trace.clear();
  // Stays registered after this test, so it reaches the text through Trace() and captures no
  // local.
  platform::AddExitFlusher([] { Trace() += "flush;"; });
  {
    platform::ScopedExitHook hook([&](int code) { trace += "exit " + std::to_string(code) + ";"; });
    platform::ExitProcess(7);
  }
  EXPECT_EQ(trace, "flush;exit 7;");
}

TEST(ExitProcessDeathTest, WithoutAHookTheProcessEndsWithTheCodeAfterFlushing) {
  // This style starts the test program afresh for the child instead of only forking it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::fputs("buffered text", stderr);
        platform::ExitProcess(3);
      },
      testing::ExitedWithCode(3), "buffered text");
}

}  // namespace
