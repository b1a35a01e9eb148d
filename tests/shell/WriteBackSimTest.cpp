// The settings page against a simulated board: after an edit of one spin and the write request's
// step (the changed names to the EEPROM write queue, written by its thread), only that field's
// bytes differ in the board's EEPROM; an OK without an edit writes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "operations/ChangedSettings.h"
#include "operations/EepromQueueWriter.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/shell/SettingsPageFixture.h"

namespace blocks_test {
namespace {

using simlink::Eventually;

// Real settings with limits: language (combo), m_auto_spay_time (check), m_auto_spay_count 0..100,
// m_spary_wait 0..60 (at 0.1), m_x_deviation 0..30000 (in millimetres), m_pass_wait 0..2000
// (hidden), m_step_distance (text).
const PageFields kRealFields{"language", "m_auto_spay_time", "m_auto_spay_count", "m_spary_wait",
                             "m_x_deviation", "m_pass_wait", "m_step_distance"};

class WriteBackSimTest : public simlink::BoardSimLinkTest {
 protected:
  void SetUp() override {
    BoardSimLinkTest::SetUp();
    StartBoard();
    settings_ = hostCodec_->create_msg_by_ShowName(kEeprom);
    ASSERT_NE(settings_, nullptr);
    hostCodec_->AddMessageName(kEeprom);
    map_[kEeprom] = settings_;
    // A valid image, limits included, that the board holds too.
    for (const auto& [field, value] : {std::pair{"language", 1.0}, std::pair{"m_auto_spay_time", 1.0},
                                       std::pair{"m_auto_spay_count", 100.0}, std::pair{"m_spary_wait", 0.0},
                                       std::pair{"m_x_deviation", 30000.0}, std::pair{"m_pass_wait", 2000.0},
                                       std::pair{"m_step_distance", 12.5}})
      hostCodec_->setValue(settings_, field, value);
    hostCodec_->Getparmnames(kEeprom);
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
    writer_->Start();
  }
  void TearDown() override {
    if (page_) page_->DestroyWindow();
    writer_.reset();  // joins the queue thread before the link goes
    BoardSimLinkTest::TearDown();
  }
  void Open() {
    page_ = std::make_unique<SettingsPage>(loop_, kRealFields);
    page_->SetLanguage(DialogLanguage::English);
    page_->BindMessages(hostCodec_.get(), &map_);
    ASSERT_TRUE(page_->Create()) << page_->GetLastError();
    page_->ShowWindow(SW_SHOW);
  }
  // The write request's step: the changed names of "EEPROM设置" to the queue, written.
  size_t WriteRequest() {
    const std::vector<std::string> names = page_->GetChangedNames(kEeprom);
    SettingsTargets targets{hostCodec_.get(), settings_, &queue_, {}};
    ApplyChangedSettings(targets, names, 1);
    EXPECT_TRUE(Eventually([&] { return queue_.GetEepromQueueSize() == 0; }, 60));
    // The writer takes an entry off the queue before its byte reaches the board: wait until its
    // count of finished writes has stood still a while.
    uint64_t last = ~uint64_t{0};
    for (int still = 0; writer_ && still < 3;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const uint64_t now = writer_->GetWrittenCount() + writer_->GetFailedCount();
      still = now == last ? still + 1 : 0;
      last = now;
    }
    return names.size();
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

  platform::ui::PlainUiLoop loop_;
  _Message* settings_ = nullptr;
  _Message* motion_ = nullptr;
  _Message* blockRead_ = nullptr;
  ::MessageMap map_;
  BoardEepromAccess access_;
  EepromWriteQueue queue_;
  std::unique_ptr<EepromQueueWriter> writer_;
  std::unique_ptr<SettingsPage> page_;
  std::vector<uint8_t> before_;
};

TEST_F(WriteBackSimTest, OkWithoutAnEditWritesNothingToTheBoard) {
  Open();
  ASSERT_TRUE(DialogInput(*page_).Click(IDOK));
  EXPECT_EQ(WriteRequest(), 0u);
  EXPECT_TRUE(ChangedBoardBytes().empty());
}

TEST_F(WriteBackSimTest, AfterOneSpinIsEditedOnlyItsBytesDifferOnTheBoard) {
  Open();
  ASSERT_TRUE(DialogInput(*page_).EnterText(IDC_GAP, u"250"));
  ASSERT_TRUE(DialogInput(*page_).Click(IDOK));
  EXPECT_EQ(hostCodec_->getParmentValue(settings_, "m_spary_wait"), 25);
  EXPECT_EQ(WriteRequest(), 1u);
  const int start = hostCodec_->getParmStartByte(settings_, hostCodec_->getIndex(settings_, "m_spary_wait"));
  const std::set<size_t> changed = ChangedBoardBytes();
  ASSERT_FALSE(changed.empty());
  for (size_t a : changed) EXPECT_TRUE(a == size_t(start) || a == size_t(start) + 1) << "byte " << a << " changed";
}

}  // namespace
}  // namespace blocks_test
