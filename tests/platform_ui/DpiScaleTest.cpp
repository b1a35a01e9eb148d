/*
 * Checks that the display scale is worked out from the averaged horizontal and vertical DPI, and
 * that it follows a replaceable, process-wide DPI source.
 */
#include <gtest/gtest.h>

#include "platform/ui/DpiScale.h"

namespace {

using namespace platform::ui;

struct DpiCase {
  int dpiX;
  int dpiY;
  double scale;
};

class DpiScaleCases : public ::testing::TestWithParam<DpiCase> {};

// One step is 24 dpi above 96 and adds 0.25: 110 is short of a step and stays at 1.0, while 144 is
// two steps and gives 1.5.
TEST_P(DpiScaleCases, ScaleFollowsTheAverageDpiInQuarterSteps) {
  EXPECT_DOUBLE_EQ(DpiScaleAt(GetParam().dpiX, GetParam().dpiY), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DpiScaleCases,
    ::testing::Values(DpiCase{96, 96, 1.0}, DpiCase{110, 110, 1.0}, DpiCase{120, 120, 1.25}, DpiCase{144, 144, 1.5},
                      DpiCase{192, 192, 2.0}, DpiCase{72, 72, 1.0},
                      // the average is truncated before the step: (96 + 145) / 2 = 120
                      DpiCase{96, 145, 1.25}, DpiCase{96, 143, 1.0},
                      // below 96 the step truncates toward zero and the scale never drops under 1
                      DpiCase{71, 71, 1.0}, DpiCase{48, 48, 1.0}));

TEST(DpiScale, HeadlessScreenHas96DpiAndTheBackendsSourceIsAsked) {
  // Clears any source left by another test, so that the default is what gets read.
  SetScreenDpiSource(nullptr);
  EXPECT_EQ(GetScreenDpi().x, 96);
  EXPECT_EQ(GetScreenDpi().y, 96);
  EXPECT_DOUBLE_EQ(GetDpiScale(), 1.0);

  SetScreenDpiSource([] { return ScreenDpi{144, 144}; });
  EXPECT_DOUBLE_EQ(GetDpiScale(), 1.5);
  SetScreenDpiSource(nullptr);
  EXPECT_DOUBLE_EQ(GetDpiScale(), 1.0);
}

}  // namespace
