// The change path end to end: settings changed in the codec message are queued, written by the
// queue thread through the single-byte EEPROM access into the simulated board, also across a lost
// link.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "boardlink/memory/BoardEepromAccess.h"
#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "operations/settings/EepromQueueWriter.h"
#include "operations/supervision/SensorDebounce.h"
#include "tests/boardlink/support/BoardSimLink.h"

namespace {

using simlink::BoardSimLinkTest;
using simlink::Eventually;

// One simulated board with the complete write path. The real link stays up: a lost link is played
// by lost_, which the EEPROM access and the writer both ask.
class WriteBack : public BoardSimLinkTest {
protected:
    void SetUp() override
    {
        BoardSimLinkTest::SetUp();
        StartBoard();
        motion_ = hostCodec_->create_msg_by_Name("运动控制");
        blockRead_ = hostCodec_->create_msg_by_Name("连续读取");
        settings_ = hostCodec_->create_msg_by_ShowName("EEPROM设置");
        ASSERT_NE(settings_, nullptr);
        hostCodec_->AddMessageName("EEPROM设置");
        access_.SetBoards({&link_});
        access_.SetCodec(hostCodec_.get());
        access_.SetSharedMessages(motion_, blockRead_);
        access_.SetLinkLostTest([this] { return lost_.load(); });
        writeBack_ = std::make_unique<SettingsWriteBack>(hostCodec_.get(), queue_);
        writeBack_->SetSettingsMessage(settings_);
        writer_ = std::make_unique<EepromQueueWriter>(queue_);
        writer_->SetWriteByte([this](uint32_t address, uint32_t value, int32_t board) {
            return access_.WriteEepromByte(address, value, board);
        });
        writer_->SetLinkLostTest([this] { return lost_.load(); });
        writer_->SetLinkUpTest([this] { return !lost_.load(); });
        writer_->SetShowMessage([this](const std::string& zh, const std::string&, int, bool) {
            // The writer can report from its own thread while the test reads the count.
            std::lock_guard<std::mutex> guard(toldLock_);
            told_.push_back(zh);
        });
    }
    void TearDown() override
    {
        writer_.reset();  // joins the queue thread before the link goes
        BoardSimLinkTest::TearDown();
    }
    size_t Told()
    {
        std::lock_guard<std::mutex> guard(toldLock_);
        return told_.size();
    }

    BoardEepromAccess access_;
    _Message* motion_ = nullptr;
    _Message* blockRead_ = nullptr;
    _Message* settings_ = nullptr;
    EepromWriteQueue queue_;
    std::unique_ptr<SettingsWriteBack> writeBack_;
    std::unique_ptr<EepromQueueWriter> writer_;
    // Set by the test and read on the writer's thread, hence atomic.
    std::atomic<bool> lost_{false};
    std::mutex toldLock_;
    std::vector<std::string> told_;
};

// Goes all the way round: values are encoded, queued, written, read back from the board and
// decoded again. The list mixes negative, fractional and large numbers, and "m_speed_y" comes
// twice, first 5000 and then 4660, to show that the later value wins.
TEST_F(WriteBack, TwentyChangedSettingsReachTheBoardsEeprom)
{
    const std::vector<std::pair<std::string, double>> changes = {
        {"m_speed_y", 5000},          {"m_auto_clean_pass_span", 12}, {"language", 0},
        {"m_y_sleep", 123456},        {"m_auto_spay_span", 3},        {"m_auto_spay_mo_n", -2500},
        {"auto_wet_spray_span", 10},  {"m_auto_wet_suck_before", 4},  {"m_grille_spacel00", -12.5},
        {"m_grille_spacer13", 7.3},   {"m_step_distance", 12.3456},   {"trim3", -1.25},
        {"m_step_fine_turn07", 0.5},  {"data_socket_map5", 9},        {"m_ink_sequence10", -3},
        {"list_element_width2", 800}, {"m_overlapl4", -20},           {"y_lack_paper", 2},
        {"m_end_pose", -70000},       {"m_auto_spay_count", 5},       {"m_speed_y", 4660},
    };
    for (const auto& [key, value] : changes) {
        // Catches a misspelt name before a value is set under it.
        ASSERT_GE(hostCodec_->getIndex(settings_, key), 0) << key;
        hostCodec_->setValue(settings_, key, value);
    }
    EXPECT_EQ(writeBack_->QueueSettingsWrite(), 0);
    // Taken before the writer starts, because the queue empties as it runs. The copy gives the
    // number of writes to wait for and the addresses to check.
    const std::vector<EepromWriteRequest> queued = queue_.Snapshot();
    ASSERT_FALSE(queued.empty());

    writer_->Start();
    // An empty queue alone would also fit bytes that were taken out but not written, so the count
    // must match too.
    ASSERT_TRUE(Eventually([&] { return queue_.GetEepromQueueSize() == 0 && writer_->GetWrittenCount() == queued.size(); }, 60));
    writer_->Stop();

    // The board's bytes equal the re-encoded image at every changed parameter.
    std::vector<uint8_t> image(sizeof settings_->rawbuf, 0);
    // Encoded into a separate buffer, so the expected bytes come from the current values.
    hostCodec_->recode_msg(settings_, image.data());
    for (const auto& r : queued) EXPECT_EQ(board_->EepromByte(uint32_t(r.address)), image[size_t(r.address)]) << r.address;
    // Read back from the board, every value is the last one set.
    std::vector<uint8_t> boardImage(sizeof settings_->rawbuf);
    // The whole EEPROM image is fetched, not just the queued addresses, because decoding needs
    // every byte of a parameter, including those that did not change.
    for (size_t a = 0; a < boardImage.size(); ++a) boardImage[a] = board_->EepromByte(uint32_t(a));
    _Message* readBack = hostCodec_->create_msg_by_ShowName("EEPROM设置");
    hostCodec_->decode_msg(readBack, boardImage.data(), boardImage.size());
    // Compared with the value the codec holds, not with the number in the list, so rounding by a
    // field's own format does not count as an error.
    for (const auto& [key, value] : changes)
        EXPECT_DOUBLE_EQ(hostCodec_->getParmentValue(readBack, key), hostCodec_->getParmentValue(settings_, key)) << key;
    EXPECT_EQ(hostCodec_->getParmentValue(readBack, "m_speed_y"), 4660);
    hostCodec_->ReleaseMessage(readBack);
}

// The writer must pause on a lost link, keep what is left and go on later without losing a byte or
// repeating its message.
TEST_F(WriteBack, WritesQueuedWhenTheLinkDropsReachTheBoardAfterItReturns)
{
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(5);
    std::vector<uint8_t> values(200);
    for (int i = 0; i < 200; ++i) {
        values[i] = uint8_t(random());
        // Fills addresses 4000 to 4199 of board 0.
        queue_.QueueEepromByte(4000 + i, values[i], 0);
    }
    writer_->Start();
    // Lets some bytes through first, so the link drops in the middle of the work.
    ASSERT_TRUE(Eventually([&] { return writer_->GetWrittenCount() >= 20; }));
    lost_ = true;
    // The counts below are stable only once the writer has paused; before that a write could still
    // be under way.
    ASSERT_TRUE(Eventually([&] { return writer_->IsPausedByLinkLoss() && Told() == 1; }));
    const size_t pendingWhileLost = queue_.GetEepromQueueSize();
    EXPECT_GT(pendingWhileLost, 0u);
    // A byte is either written or still queued. A sum below 200 would mean that the one in
    // progress at the drop was lost.
    EXPECT_EQ(writer_->GetWrittenCount() + pendingWhileLost, 200u);
    lost_ = false;
    ASSERT_TRUE(Eventually([&] { return queue_.GetEepromQueueSize() == 0 && writer_->GetWrittenCount() == 200; }, 60));
    writer_->Stop();
    for (int i = 0; i < 200; ++i) EXPECT_EQ(board_->EepromByte(uint32_t(4000 + i)), values[i]) << i;
    // Still the one message from the drop: the return of the link shows none.
    EXPECT_EQ(Told(), 1u);
    // The pause does not count as a failed write.
    EXPECT_EQ(writer_->GetFailedCount(), 0u);
}

// Follows one sensor up and down again, so a state that sticks after the first change is found as
// well.
TEST_F(WriteBack, SensorStatesFollowTheBoardsStatusFrames)
{
    SensorDebounce debounce;
    debounce.ReadFromLinks({&link_});
    debounce.SetLinkLostTest([this] { return lost_.load(); });
    // Starts from a known 0, so the 1 below is a real change.
    board_->SetSensor(7, 0);
    debounce.Start(1);
    board_->SetSensor(7, 1);
    // The state follows some time after the board changes, as it has to arrive in a status frame
    // and be taken over by the debounce.
    EXPECT_TRUE(Eventually([&] { return debounce.GetSensorState(0, 7) == 1; }));
    board_->SetSensor(7, 0);
    EXPECT_TRUE(Eventually([&] { return debounce.GetSensorState(0, 7) == 0; }));
    debounce.Stop();
}

}  // namespace
