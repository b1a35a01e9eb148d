#pragma once
// Points the program folder and the data root at fresh temporary folders for one test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "tests/common/ScopedTimeZone.h"

class ProgramFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zorvik-common-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    root_ = std::string(made) + "/";
    ASSERT_TRUE(platform::MakeDir(root_ + "exe"));
    ASSERT_TRUE(platform::MakeDir(root_ + "data"));
    platform::SetExeDirOverride(root_ + "exe");
    platform::SetDataRootOverride(root_ + "data");
  }
  void TearDown() override {
    platform::SetExeDirOverride("");
    platform::SetDataRootOverride("");
    platform::RemoveTree(root_);
  }
  // Program folder, with a trailing '/'.
  std::string Exe(const std::string& name = "") const { return root_ + "exe/" + name; }
  std::string Data(const std::string& name = "") const { return root_ + "data/" + name; }

 private:
  std::string root_;
};
