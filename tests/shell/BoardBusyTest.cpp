// Whether dialogs must leave the boards alone, over simulated boards in process: the job flag,
// the motion and board-error fields and the boards' main-board connection states (summed).
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/os/Folders.h"
#include "shell/CMessageInfoBase.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/boardlink/support/DefinitionSheets.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardSim.h"
#include "tests/BuildPaths.h"

namespace {

// The board definitions with "MBConnectStatus" as a signed byte, so a board can report -1.
std::unique_ptr<Decode> SignedStatusCodec() {
  DefinitionTexts texts = ReadDefinitionTexts(std::string(ZORVIK_SOURCE_DIR) + "/resources/codec");
  const std::string from = "MBConnectStatus,主板连接状态,64,1,高字节在前,原码,0,8,无,无,无,UINT8";
  const std::string to = "MBConnectStatus,主板连接状态,64,1,高字节在前,补码,0,8,无,无,无,INT8";
  const size_t at = texts.csv.find(from);
  if (at == std::string::npos) return nullptr;
  texts.csv.replace(at, from.size(), to);
  return Decode::FromText(texts.xml, texts.csv);
}

// One simulated board on its own in-memory segment, with the program's link to it. Each side
// has a codec of its own, as separate processes would; each board its own board byte, so the
// links' board locks differ.
class SimBoard {
 public:
  explicit SimBoard(uint8_t boardByte)
      : boardCodec_(SignedStatusCodec()), hostCodec_(SignedStatusCodec()), port_(net_.Attach("mem0")) {
    BoardSimConfig config;
    config.boardByte = boardByte;
    config.statusInterval = 0.01;
    board_ = std::make_unique<BoardSim>(*port_, *boardCodec_, config);
    board_->Start();
    simlink::ConnectLink(link_, net_, hostCodec_.get());
  }
  ~SimBoard() {
    link_.StopReceiveThread();
    board_->Stop();
  }
  // The board reports the value from now on; true once the link has read it.
  bool Report(int status) {
    board_->SetStatusField("MBConnectStatus", status);
    return simlink::Eventually([&] { return link_.GetMBConnectStatus() == status; });
  }
  Cwinpcap* Link() { return &link_; }

 private:
  std::unique_ptr<Decode> boardCodec_;
  std::unique_ptr<Decode> hostCodec_;
  MemoryNetwork net_;
  std::unique_ptr<MemoryPort> port_;
  std::unique_ptr<BoardSim> board_;
  Cwinpcap link_;
};

class BoardBusyTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    ASSERT_NE(SignedStatusCodec(), nullptr);
    messages_ = std::make_unique<MessageSet>(SignedStatusCodec());
    for (int i = 0; i < 2; ++i) boards_.push_back(std::make_unique<SimBoard>(static_cast<uint8_t>(i)));
    base_.BindMessages(messages_->GetCodec(), messages_->GetMap());
    base_.SetPrintingFlag(&printing_);
  }
  void TearDown() override {
    boards_.clear();
    ProgramFolderTest::TearDown();
  }

  std::unique_ptr<MessageSet> messages_;
  std::vector<std::unique_ptr<SimBoard>> boards_;
  std::atomic<bool> printing_{false};
  CMessageInfoBase base_;
};

TEST_F(BoardBusyTest, BusyStatesOverSimulatedBoards) {
  struct Case {
    bool printing;
    int motion;
    int boardError;
    std::vector<int> statuses;  // one per board in use
    bool busy;
    int any;
  };
  const Case cases[] = {
      {true, 0, 0, {0, 0}, true, 0},   {false, 1, 0, {0, 0}, true, 0},  {false, 0, 1, {0, 0}, true, 0},
      {false, 0, 2, {0, 0}, false, 0}, {false, 0, 0, {0, 0}, false, 0}, {false, 0, 0, {1, 0}, true, 1},
      {false, 0, 0, {0, -1}, false, -1}, {false, 0, 0, {1, -1}, false, 0}, {false, 0, 0, {}, false, 0},
  };
  Decode* codec = messages_->GetCodec();
  for (const Case& c : cases) {
    printing_ = c.printing;
    codec->setValue(messages_->GetMessage("板卡状态"), "PWMxx_Complete", c.motion);
    codec->setValue(messages_->GetMessage("EEPROM设置"), "m_board_error", c.boardError);
    std::vector<Cwinpcap*> links;
    for (size_t i = 0; i < c.statuses.size(); ++i) {
      ASSERT_TRUE(boards_[i]->Report(c.statuses[i])) << "board " << i << " reports " << c.statuses[i];
      links.push_back(boards_[i]->Link());
    }
    base_.SetBoards(links);
    EXPECT_EQ(base_.IsBoardBusy(), c.busy) << c.printing << " " << c.motion << " " << c.boardError << " "
                                           << c.statuses.size();
    EXPECT_EQ(base_.AnyBoardBusy(), c.any);
  }
}

}  // namespace
