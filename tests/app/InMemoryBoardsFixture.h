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
#include "codec/Decode.h"
#include "common/LangText.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Folders.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/EepromSettings.h"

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
    for (auto& sim : sims_) sim->Stop();
    sims_.clear();
    ports_.clear();
    codecs_.clear();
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
    for (int i = 0; i < n; ++i) {
      codecs_.push_back(LoadBoardDefinitions());
      ports_.push_back(net_.Attach("mem0"));
      BoardSimConfig config;
      config.boardByte = uint8_t(i);
      config.statusInterval = 0.01;
      sims_.push_back(std::make_unique<BoardSim>(*ports_.back(), *codecs_.back(), config));
      std::vector<uint8_t> image;
      std::string error;
      ASSERT_TRUE(ApplyEepromSettings(*codecs_.back(), settings, image, error)) << error;
      if (!image.empty()) sims_.back()->SeedEeprom(image);
      sims_.back()->Start();
    }
  }

  // For the program's `setupLinks`: the in-memory network, one fast adapter.
  std::function<void(BoardLinkSet&)> LinkSetup() {
    return [this](BoardLinkSet& links) {
      links.SetPortFactory(net_.Factory());
      links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
      links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
    };
  }

  std::string runtime_;
  MemoryNetwork net_;
  std::vector<std::unique_ptr<Decode>> codecs_;
  std::vector<std::unique_ptr<MemoryPort>> ports_;
  std::vector<std::unique_ptr<BoardSim>> sims_;
};
