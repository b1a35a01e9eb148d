#pragma once
// The main program in process against simulated boards on an in-memory network: a runtime
// folder of its own (where the single-copy lock lives), "board.txt", the boards, and the links'
// set-up that reaches them instead of the machine's adapters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/link/BoardLinkSet.h"
#include "common/LangText.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/InMemoryBoards.h"

class InMemoryBoardsTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    char tmpl[] = "/tmp/zorvik-app-runtime-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    runtime_ = tmpl;
    ::setenv("ZORVIK_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  // Subclasses end their program first: the boards go before the folders.
  void TearDown() override {
    if (runtime_.empty()) return;  // SetUp skipped
    boards_.Stop();
    ::unsetenv("ZORVIK_RUNTIME_DIR");
    platform::RemoveTree(runtime_);
    runtime_.clear();
    g_englishMode = false;
    ProgramFolderTest::TearDown();
  }

  // n boards on adapter "mem0", each reporting its status every 10 ms, their EEPROM holding
  // `settings` (blank otherwise).
  void StartBoards(int n, const std::vector<EepromSetting>& settings = {}) {
    std::ofstream(Exe("board.txt")) << n;
    std::string error;
    ASSERT_TRUE(boards_.Start(n, settings, {}, {}, &error)) << error;
  }

  // For the program's `setupLinks`: the in-memory network, one fast adapter.
  std::function<void(BoardLinkSet&)> LinkSetup() {
    return [this](BoardLinkSet& links) { boards_.ApplyTo(links); };
  }

  std::string runtime_;
  InMemoryBoards boards_;
  std::vector<std::unique_ptr<Decode>>& codecs_ = boards_.Codecs();
  std::vector<std::unique_ptr<BoardSim>>& sims_ = boards_.Sims();
};
