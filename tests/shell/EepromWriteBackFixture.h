#pragma once
// A simulated board whose EEPROM holds the host's "EEPROM设置" image, and the write queue's thread
// writing to it: what a settings page's write request changes on the board, byte by byte.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "operations/settings/ChangedSettings.h"
#include "operations/settings/EepromQueueWriter.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace writeback_test {

inline const char* const kEepromMessage = "EEPROM设置";

class EepromWriteBackTest : public simlink::BoardSimLinkTest {
 protected:
  // Starts the board and binds the host's settings message (the fixture fills it, then seeds).
  void StartBoardWithSettings() {
    StartBoard();
    settings_ = hostCodec_->create_msg_by_ShowName(kEepromMessage);
    ASSERT_NE(settings_, nullptr);
    hostCodec_->AddMessageName(kEepromMessage);
    map_[kEepromMessage] = settings_;
  }
  // The board takes the host's image; then the queue writer starts.
  void SeedBoardAndStartWriter() {
    std::vector<uint8_t> image(sizeof settings_->rawbuf, 0);
    hostCodec_->recode_msg(settings_, image.data());
    board_->SeedEeprom(image);
    before_ = BoardImage();
    motion_ = hostCodec_->create_msg_by_Name("运动控制");
    blockRead_ = hostCodec_->create_msg_by_Name("连续读取");
    access_.SetBoards({&link_});
    access_.SetCodec(hostCodec_.get());
    access_.SetSharedMessages(motion_, blockRead_);
    access_.SetLinkLostTest([] { return false; });
    writer_ = std::make_unique<EepromQueueWriter>(queue_);
    writer_->SetWriteByte([this](uint32_t address, uint32_t value, int32_t board) {
      return access_.WriteEepromByte(address, value, board);
    });
    writer_->SetLinkLostTest([] { return false; });
    writer_->SetLinkUpTest([] { return true; });  // the simulated board stays up throughout
    writer_->Start();
  }
  void TearDown() override {
    writer_.reset();  // joins the queue thread before the link goes
    BoardSimLinkTest::TearDown();
  }

  // What the main dialog does on a write request: the changed names to the queue, written.
  void WriteChanged(const std::vector<std::string>& names) {
    SettingsTargets targets{hostCodec_.get(), settings_, &queue_, {}};
    ApplyChangedSettings(targets, names, 1);
    EXPECT_TRUE(simlink::Eventually([&] { return queue_.GetEepromQueueSize() == 0; }, 60));
    // The writer takes an entry off the queue before its byte reaches the board: wait until its
    // count of finished writes has stood still a while.
    uint64_t last = ~uint64_t{0};
    for (int still = 0; writer_ && still < 3;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const uint64_t now = writer_->GetWrittenCount() + writer_->GetFailedCount();
      still = now == last ? still + 1 : 0;
      last = now;
    }
  }
  std::vector<uint8_t> BoardImage() const {
    std::vector<uint8_t> image(sizeof settings_->rawbuf);
    for (size_t a = 0; a < image.size(); ++a) image[a] = board_->EepromByte(uint32_t(a));
    return image;
  }
  std::set<size_t> ChangedBoardBytes() const {
    const std::vector<uint8_t> after = BoardImage();
    std::set<size_t> changed;
    for (size_t a = 0; a < after.size(); ++a)
      if (after[a] != before_[a]) changed.insert(a);
    return changed;
  }

  _Message* settings_ = nullptr;
  _Message* motion_ = nullptr;
  _Message* blockRead_ = nullptr;
  ::MessageMap map_;
  BoardEepromAccess access_;
  EepromWriteQueue queue_;
  std::unique_ptr<EepromQueueWriter> writer_;
  std::vector<uint8_t> before_;
};

}  // namespace writeback_test
