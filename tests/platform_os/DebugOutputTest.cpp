// Debug output comes as whole lines, so the next output never runs on in the same line.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/DebugOutput.h"

namespace {

TEST(DebugOutput, EveryTextEndsItsLine) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {{"打开模板文件成败: /x/y.txt", "打开模板文件成败: /x/y.txt\n"}, {"2.5 \n", "2.5 \n"}, {"", "\n"}};
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    platform::DebugOutput(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written) << c.text;
  }
}

}  // namespace
