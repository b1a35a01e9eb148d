// Every test of this binary runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise
// (xvfb runs set xcb), with the widget application made first and the control skin installed.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/ControlSkin.h"
#include "platform/qt/QtApplication.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(platform::qt::EnsureQtApplication());
    platform::qt::InstallControlSkin();
  }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
