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

#include "tests/shell/EepromWriteBackFixture.h"
#include "tests/shell/SettingsPageFixture.h"

namespace blocks_test {
namespace {

using simlink::Eventually;

// Real settings with limits: language (combo), m_auto_spay_time (check), m_auto_spay_count 0..100,
// m_spary_wait 0..60 (at 0.1), m_x_deviation 0..30000 (in millimetres), m_pass_wait 0..2000
// (hidden), m_step_distance (text).
const PageFields kRealFields{"language", "m_auto_spay_time", "m_auto_spay_count", "m_spary_wait",
                             "m_x_deviation", "m_pass_wait", "m_step_distance"};

class WriteBackSimTest : public writeback_test::EepromWriteBackTest {
 protected:
  void SetUp() override {
    BoardSimLinkTest::SetUp();
    StartBoardWithSettings();
    // A valid image, limits included, that the board holds too.
    for (const auto& [field, value] : {std::pair{"language", 1.0}, std::pair{"m_auto_spay_time", 1.0},
                                       std::pair{"m_auto_spay_count", 100.0}, std::pair{"m_spary_wait", 0.0},
                                       std::pair{"m_x_deviation", 30000.0}, std::pair{"m_pass_wait", 2000.0},
                                       std::pair{"m_step_distance", 12.5}})
      hostCodec_->setValue(settings_, field, value);
    hostCodec_->Getparmnames(kEeprom);
    SeedBoardAndStartWriter();
  }
  void TearDown() override {
    if (page_) page_->DestroyWindow();
    EepromWriteBackTest::TearDown();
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
    WriteChanged(names);
    return names.size();
  }

  platform::ui::PlainUiLoop loop_;
  std::unique_ptr<SettingsPage> page_;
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
