// The EEPROM write queue, the change path from a codec message into it, and the queue thread's
// handling of a lost link, with a recording byte writer.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/writeback/EepromWriteQueue.h"
#include "boardlink/writeback/SettingsWriteBack.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "operations/settings/EepromQueueWriter.h"
#include "platform/os/Clock.h"
#include "platform/os/Folders.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using Requests = std::vector<EepromWriteRequest>;

// Takes a changed setting along its way to the board, with a recording function in place of the
// real byte write. Setting a value puts its name on the codec's change list; SettingsWriteBack
// takes that list, encodes the values into the raw buffer and queues one request per byte.
// EepromQueueWriter takes requests from the front and then counts each as written, counts it as
// failed or puts it back, depending on the state of the link. The queue is the state they share,
// so its merging, holding and put-back rules are tested first. Most writer tests call Step by hand
// to stay predictable, and one runs the real thread.
struct QueueCase {
    std::string name;
    Requests writes;  // address, value, board in call order
    Requests expected;
};

TEST(EepromWriteQueue, MergesWritesToAWaitingAddressOfTheSameBoardInPlace)
{
    // A request is identified by address and board together. In the third case address 5 is queued
    // with 1, then address 6, then 5 again with 9: the 9 replaces the 1 in the first place instead
    // of joining the end. The same address on two boards stays two requests.
    const std::vector<QueueCase> cases = {
        {"2-byte parameter written twice", {{100, 1, 0}, {101, 2, 0}, {100, 7, 0}, {101, 8, 0}},
         {{100, 7, 0}, {101, 8, 0}}},
        {"same address on two boards", {{100, 1, 0}, {100, 2, 1}}, {{100, 1, 0}, {100, 2, 1}}},
        {"board 1 twice keeps the first position", {{5, 1, 1}, {6, 2, 1}, {5, 9, 1}}, {{5, 9, 1}, {6, 2, 1}}},
        {"other writes keep their order", {{9, 1, 0}, {3, 2, 0}, {7, 3, 0}}, {{9, 1, 0}, {3, 2, 0}, {7, 3, 0}}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EepromWriteQueue queue;
        for (const auto& w : c.writes) EXPECT_TRUE(queue.QueueEepromByte(w.address, w.value, w.boardIndex));
        // A snapshot copies the requests without taking them, which is why the size checked next
        // is still the full count.
        EXPECT_EQ(queue.Snapshot(), c.expected);
        EXPECT_EQ(queue.GetEepromQueueSize(), c.expected.size());
        // TakeFront returns an empty result once nothing waits, and that ends the loop.
        Requests taken;
        while (auto r = queue.TakeFront()) taken.push_back(*r);
        EXPECT_EQ(taken, c.expected);
    }
}

TEST(EepromWriteQueue, PutBackYieldsToANewerValueOfTheSameByte)
{
    EepromWriteQueue queue;
    queue.QueueEepromByte(10, 1, 0);
    queue.QueueEepromByte(11, 1, 0);
    const auto first = queue.TakeFront();
    ASSERT_TRUE(first);
    // Nothing newer is waiting for this byte, so the request returns to the front and the order
    // 10, 11 is restored.
    queue.PutBackFront(*first);
    EXPECT_EQ(queue.Snapshot(), (Requests{{10, 1, 0}, {11, 1, 0}}));
    const auto again = queue.TakeFront();
    queue.QueueEepromByte(10, 5, 0);  // a newer value came while the write was under way
    // The older value 1 is dropped, because putting it back must not replace the newer 5. The 5
    // keeps the place at the end where it was queued, behind address 11.
    queue.PutBackFront(*again);
    EXPECT_EQ(queue.Snapshot(), (Requests{{11, 1, 0}, {10, 5, 0}}));
    queue.ClearEepromWriteQueue();
    EXPECT_EQ(queue.GetEepromQueueSize(), 0u);
}

TEST(EepromWriteQueue, AHeldQueueHandsOutNothingAndWaitsForTheWriteUnderWay)
{
    EepromWriteQueue queue;
    queue.QueueEepromByte(10, 1, 0);
    queue.QueueEepromByte(11, 2, 0);
    // A taken request counts as under way until FinishTaken, a put-back or the next take.
    const auto underWay = queue.TakeFront();
    ASSERT_TRUE(underWay);
    // The request under way no longer waits, so this value is not merged into it and becomes a
    // request of its own.
    queue.QueueEepromByte(10, 3, 0);  // a newer value while the first write runs
    // Held while a write is under way: the hold waits and reports that it did not end.
    EXPECT_FALSE(queue.Hold(0.05));
    // PendingWrites lists the write under way first and then the waiting ones, so address 10
    // appears twice, with 1 and with 3. The queue size counts the two waiting requests alone.
    EXPECT_EQ(queue.PendingWrites(), (Requests{{10, 1, 0}, {11, 2, 0}, {10, 3, 0}}));
    EXPECT_FALSE(queue.TakeFront());
    EXPECT_EQ(queue.GetEepromQueueSize(), 2u);  // nothing lost by the refused take
    // The hold stays in force even though Hold returned false after its time ran out, so it still
    // has to be released.
    queue.Release();

    // This takes address 11, the request in front; the newer value for address 10 stays behind it.
    const auto next = queue.TakeFront();
    ASSERT_TRUE(next);
    // Another thread ends the write, since this one is blocked inside Hold.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        queue.FinishTaken();
    });
    // The 30 seconds are an upper limit; the call comes back as soon as FinishTaken runs, after
    // about 50 milliseconds.
    EXPECT_TRUE(queue.Hold(30));  // returns when the write ends
    writer.join();
    {
        // Holds nest. When this scope ends, its own hold is given up, but the outer one still
        // keeps the queue held until the matching Release below.
        EepromQueueHold nested(&queue, 1);
        EXPECT_TRUE(queue.IsHeld());
    }
    EXPECT_TRUE(queue.IsHeld());
    queue.Release();
    EXPECT_FALSE(queue.IsHeld());
    // Address 11 was finished and is gone, which leaves the newer value of address 10.
    EXPECT_EQ(queue.PendingWrites(), (Requests{{10, 3, 0}}));
}

TEST(DoubleToFixedString, SixDecimalsWithAPoint)
{
    // 1e-7 is smaller than half of the sixth decimal place, so it rounds to plain zero.
    const std::map<double, std::string> cases = {
        {0.0, "0.000000"}, {1.5, "1.500000"}, {-0.25, "-0.250000"}, {5000.0, "5000.000000"}, {1e-7, "0.000000"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(DoubleToFixedString(value), text) << value;
}

// A codec with a 2-byte, a 4-byte and a 16-byte field in one 64-byte message (start bytes 10, 20, 30).
std::unique_ptr<Decode> SmallSettingsCodec()
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servercfg><messages filename=\"t.csv\">"
        "<message name=\"EEPROM设置\" showname=\"EEPROM设置\" raw_size=\"64\"/>"
        "</messages></servercfg>\n";
    // The Start column is the zero-based position in the raw buffer: the row with 10 and 2
    // occupies rawbuf[10] and rawbuf[11]. The rows store the higher byte first, which the expected
    // bytes in the tests rely on.
    const std::string sheets =
        "EEPROM设置\n"
        "No,Note,Key,Name,Start,Bytes,Order,Coding,StartBit,Bits,SignByte,SignBit,Scale,Type,Unit,Assign,"
        "Default,Upper,Lower,Radix\n"
        "1,,m_speed_y,m_speed_y,10,2,高字节在前,原码,0,16,无,无,无,UINT16,,是,0,0,0,十进制\n"
        "2,,m_step,m_step,20,4,高字节在前,原码,0,32,无,无,无,UINT32,,是,0,0,0,十进制\n"
        "3,,m_user_name,m_user_name,30,16,高字节在前,原码,0,128,无,无,无,ARRAY,,是,0,0,0,十进制\n";
    return Decode::FromText(xml, sheets);
}

class ChangePath : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The change path writes to the day log in this folder, and DayLog reads it back.
        ASSERT_TRUE(platform::MakeDir(Exe("Log")));
        codec_ = SmallSettingsCodec();
        ASSERT_NE(codec_, nullptr);
        codec_->AddMessageName("EEPROM设置");
        msg_ = codec_->create_msg_by_ShowName("EEPROM设置");
        ASSERT_NE(msg_, nullptr);
        writeBack_ = std::make_unique<SettingsWriteBack>(codec_.get(), queue_);
        writeBack_->SetSettingsMessage(msg_);
    }
    std::string DayLog() const
    {
        int32_t length = 0;
        auto text = ReadBinaryFile(Exe("Log/" + GetDateSuffix() + ".txt"), length);
        // A log that cannot be read gives an empty text, so a search in it fails as an ordinary
        // test failure.
        return text ? std::string(text.get(), size_t(length)) : std::string();
    }
    // Copies the bytes from the raw buffer at the moment of the call. Call it after the queueing
    // has encoded the new values, or it would return the old bytes.
    Requests Expected(int start, int count, int board = 0) const
    {
        Requests r;
        for (int i = 0; i < count; ++i) r.push_back({start + i, msg_->rawbuf[start + i], uint16_t(board)});
        return r;
    }

    // Declared before the write-back, which holds a pointer to the codec, so that the codec is
    // destroyed after it.
    std::unique_ptr<Decode> codec_;
    _Message* msg_ = nullptr;
    EepromWriteQueue queue_;
    std::unique_ptr<SettingsWriteBack> writeBack_;
};

TEST_F(ChangePath, ChangedParametersAreLoggedAndTheirBytesQueuedAtTheirRawPositions)
{
    codec_->setValue(msg_, "m_speed_y", 5000);
    codec_->setValue(msg_, "m_step", 0x01020304);
    // 4660 is 0x1234 and replaces the 5000 set above. The parameter keeps its place ahead of
    // m_step and is queued once, with its last value.
    codec_->setValue(msg_, "m_speed_y", 4660);  // same parameter again before the thread runs
    EXPECT_EQ(writeBack_->QueueSettingsWrite(), 0);
    Requests expected = Expected(10, 2);
    const Requests step = Expected(20, 4);
    expected.insert(expected.end(), step.begin(), step.end());
    EXPECT_EQ(queue_.Snapshot(), expected);
    // The queueing also encoded the values into the raw buffer, higher byte first.
    EXPECT_EQ(msg_->rawbuf[10], 0x12);
    EXPECT_EQ(msg_->rawbuf[11], 0x34);
    EXPECT_EQ(msg_->rawbuf[20], 0x01);
    EXPECT_NE(DayLog().find(": 8057 修改参数:m_speed_y修改参数值:4660.000000"), std::string::npos) << DayLog();
    // The change list was taken: a second call queues nothing new.
    queue_.ClearEepromWriteQueue();
    // The value is still in the message, but its name is no longer on the change list, so nothing
    // is queued.
    EXPECT_EQ(writeBack_->QueueMessageWrite(msg_), 0);
    EXPECT_EQ(queue_.GetEepromQueueSize(), 0u);
}

TEST_F(ChangePath, AnUnknownNameIsSkippedAndTheRestOfTheListStillQueued)
{
    codec_->setValue(msg_, "m_speed_y", 5000);
    // The name reaches the change list although the message has no such field, and it stands
    // between two valid ones to show that the loop goes on after it.
    codec_->setValue(msg_, "no_such_key", 1);
    codec_->setValue(msg_, "m_step", 7);
    // The error code tells of the skipped name; it does not mean that the rest was left out.
    EXPECT_EQ(writeBack_->QueueMessageWrite(msg_), SettingsWriteBack::kUnknownName);
    Requests expected = Expected(10, 2);
    const Requests step = Expected(20, 4);
    expected.insert(expected.end(), step.begin(), step.end());
    EXPECT_EQ(queue_.Snapshot(), expected);
    EXPECT_NE(DayLog().find("修改参数:m_speed_y修改参数值:5000.000000"), std::string::npos);
    EXPECT_NE(DayLog().find("修改参数:m_step修改参数值:7.000000"), std::string::npos);
}

TEST_F(ChangePath, EveryByteOfAParameterWiderThanEightBytesIsQueued)
{
    const int index = codec_->getIndex(msg_, "m_user_name");
    ASSERT_GE(index, 0);
    // A loop over this count would queue nothing, so the write-back has to find the width of such
    // fields in another way.
    ASSERT_EQ(codec_->getParmByteCount(msg_, index), 0);  // the codec reports wide fields as 0
    codec_->setValue(msg_, "m_user_name", "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(writeBack_->QueueMessageWrite(msg_), 0);
    // All 16 bytes are expected, from position 30 to 45.
    EXPECT_EQ(queue_.Snapshot(), Expected(30, 16));
}

TEST_F(ChangePath, TheSettingHoldingAByteIsNamedByItsKey)
{
    // The addresses sit on the edges of the fields: 10 and 11 belong to the two-byte field and 9
    // and 12 lie outside it; 45 is the last byte of the 16-byte field and 46 is past it. An
    // address outside every field gives an empty name.
    const std::map<int32_t, std::string> cases = {
        {9, ""}, {10, "m_speed_y"}, {11, "m_speed_y"}, {12, ""}, {23, "m_step"}, {30, "m_user_name"}, {45, "m_user_name"}, {46, ""}};
    for (const auto& [address, name] : cases) EXPECT_EQ(writeBack_->ParameterNameAt(address), name) << address;
}

TEST_F(ChangePath, BackupGoesToConfigTempUnderTheTimestampAndTheSameMillisecondReplaces)
{
    // With the clock standing still both backups get the same file name, and the test can work out
    // that name afterwards.
    platform::FakeClock clock(0, 1700000000123);
    platform::ScopedClock scoped(clock);
    msg_->rawbuf[0] = 0xA5;
    BackupMessageToConfigTemp(codec_.get(), msg_);
    msg_->rawbuf[0] = 0x5A;
    BackupMessageToConfigTemp(codec_.get(), msg_);
    const std::string path = Exe("ConfigTemp/" + GetTimestampSuffix() + ".bin");
    int32_t length = 0;
    auto bytes = ReadBinaryFile(path, length);
    ASSERT_TRUE(bytes) << path;
    // The backup holds the whole raw buffer, not just the 64 bytes that the message declares.
    EXPECT_EQ(length, int32_t(sizeof msg_->rawbuf));
    // The second backup replaced the first, so the later byte 0x5A is found.
    EXPECT_EQ(uint8_t(bytes[0]), 0x5A);
    EXPECT_EQ(SettingsWriteBack::WatchPrintedPose(3600), 0);
}

// The queue thread's steps with a recording writer and a switchable link.
class QueueWriter : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        writer_.SetWriteByte([this](uint32_t address, uint32_t value, int32_t board) {
            // Failed writes return before anything is recorded, so written_ holds successful ones
            // only.
            if (failWhileLost_ && lost_) return EepromQueueWriter::kWriteFailed;
            written_.push_back({int32_t(address), uint8_t(value), uint16_t(board)});
            // Lets a test cut the link at a chosen point: with 3, the third write still succeeds,
            // and from then on the link is lost and writes fail.
            if (dropLinkAfterWrite_ == int(written_.size())) {
                lost_ = true;
                failWhileLost_ = true;
            }
            return EepromQueueWriter::kWritten;
        });
        writer_.SetLinkLostTest([this] { return lost_; });
        // The link-up answer is fixed, so in tests using this fixture writer the flag lost_ alone
        // steers the link.
        writer_.SetLinkUpTest([] { return true; });
        writer_.SetShowMessage([this](const std::string& zh, const std::string&, int, bool) { told_.push_back(zh); });
    }
    void Drain()
    {
        // Step returns false when it handled nothing. The limit keeps a request that is put back
        // again and again from looping forever.
        for (int i = 0; i < 10000 && writer_.Step(); ++i) {
        }
    }

    EepromWriteQueue queue_;
    // Built on queue_, which must therefore stay declared above it.
    EepromQueueWriter writer_{queue_};
    bool lost_ = false;
    bool failWhileLost_ = false;
    // A size is never -1, so by default the link is not cut.
    int dropLinkAfterWrite_ = -1;
    Requests written_;
    std::vector<std::string> told_;
};

TEST_F(QueueWriter, PendingWritesWaitWhileTheLinkIsLostAndGoOutAfterItReturns)
{
    // There is nothing to write yet, but this step lets the writer see the link up. Without it the
    // later loss would go untold, as the next test shows.
    EXPECT_FALSE(writer_.Step());  // the link is up
    for (int i = 0; i < 50; ++i) queue_.QueueEepromByte(1000 + i, uint8_t(i), i % 2);
    lost_ = true;
    // A hundred steps during one loss take no request from the queue and produce a single message.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(writer_.Step());
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(queue_.GetEepromQueueSize(), 50u);
    EXPECT_TRUE(writer_.IsPausedByLinkLoss());
    ASSERT_EQ(told_.size(), 1u);  // once per loss
    EXPECT_EQ(told_[0], EepromQueueWriter::kLinkLostTextZh);

    lost_ = false;
    queue_.QueueEepromByte(2000, 9, 0);  // queued after the link is back
    Drain();
    ASSERT_EQ(written_.size(), 51u);
    // The waiting requests go out in the order they were queued, with values and boards unchanged,
    // and the one added after the return comes last.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(written_[i], (EepromWriteRequest{1000 + i, uint8_t(i), uint16_t(i % 2)}));
    EXPECT_EQ(written_.back(), (EepromWriteRequest{2000, 9, 0}));
    EXPECT_FALSE(writer_.IsPausedByLinkLoss());
}

// An offline start: the writes the program makes wait without a word, as the link was never up;
// a loss after the link came up is told.
TEST_F(QueueWriter, ALinkThatWasNeverUpIsNotToldAsLost)
{
    lost_ = true;
    queue_.QueueEepromByte(1000, 1, 0);
    // The requests are kept just as in a told loss; what is missing is the message.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(writer_.Step());
    EXPECT_TRUE(told_.empty());
    EXPECT_EQ(queue_.GetEepromQueueSize(), 1u);
    lost_ = false;
    // This write goes through with the link up, and from here on a loss is worth telling.
    Drain();
    EXPECT_EQ(written_.size(), 1u);
    lost_ = true;
    queue_.QueueEepromByte(1001, 2, 0);
    EXPECT_FALSE(writer_.Step());
    EXPECT_EQ(told_, std::vector<std::string>{EepromQueueWriter::kLinkLostTextZh});
}

TEST_F(QueueWriter, AWriteCutByTheLinkLossIsWrittenAgainAfterReconnect)
{
    for (int i = 0; i < 10; ++i) queue_.QueueEepromByte(i + 100, uint8_t(0x10 + i), 0);
    dropLinkAfterWrite_ = 3;
    // The fourth write fails with the link gone.
    lost_ = false;
    Drain();
    EXPECT_EQ(written_.size(), 3u);
    // Ten requests less the three written leave seven, with address 103 in front, so neither a
    // byte nor the order is lost.
    EXPECT_EQ(queue_.GetEepromQueueSize(), 7u);
    EXPECT_EQ(queue_.Snapshot().front(), (EepromWriteRequest{103, 0x13, 0}));
    // Both flags are reset to bring the link back. The cut after three writes cannot strike again,
    // because the record already holds three and grows from there.
    lost_ = false;
    failWhileLost_ = false;
    Drain();
    ASSERT_EQ(written_.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(written_[i].address, 100 + i);
    // Each byte counts once, with no second write of the three that went out before the cut.
    EXPECT_EQ(writer_.GetWrittenCount(), 10u);
}

TEST_F(QueueWriter, AFailedWriteIsQueuedAgainUnlessTheLinkWasKnownUpThroughIt)
{
    struct Case {
        const char* name;
        bool lostAfter;  // the loss declared when the write returned
        bool upAfter;    // every board up and heard in the last watchdog cycle
        bool putBack;
    };
    // A failure is put down to the link when the loss is declared or the link is not known to be
    // up, and the byte is then kept. If the board was heard throughout, the board itself refused
    // the byte, and repeating it would hold up the queue.
    const Case cases[] = {
        {"board silent, loss not declared yet", false, false, true},
        {"loss declared", true, false, true},
        {"board heard throughout", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EepromWriteQueue queue;
        EepromQueueWriter writer(queue);
        bool lost = false, up = true;
        writer.SetLinkLostTest([&] { return lost; });
        writer.SetLinkUpTest([&] { return up; });
        writer.SetWriteByte([&](uint32_t, uint32_t, int32_t) {
            // The link changes during the write, so the writer has to ask for its state after the
            // write returns; the state before the take was good in all three cases.
            lost = c.lostAfter;
            up = c.upAfter;
            return EepromQueueWriter::kWriteFailed;
        });
        queue.QueueEepromByte(7, 1, 0);
        queue.QueueEepromByte(8, 2, 0);
        // True means that a request was handled, whether or not the write succeeded.
        EXPECT_TRUE(writer.Step());
        EXPECT_EQ(writer.GetPutBackCount(), c.putBack ? 1u : 0u);
        EXPECT_EQ(writer.GetFailedCount(), c.putBack ? 0u : 1u);
        // A put-back leaves address 7 in front again; a counted failure drops it, so address 8 is
        // next.
        EXPECT_EQ(queue.Snapshot().front(), (c.putBack ? EepromWriteRequest{7, 1, 0} : EepromWriteRequest{8, 2, 0}));
        // While the link is not known up nothing more is taken.
        if (!c.upAfter) {
            EXPECT_FALSE(writer.Step());
            // Both requests are still there: the one put back and the one not yet tried.
            EXPECT_EQ(queue.GetEepromQueueSize(), 2u);
        }
    }
}

TEST_F(QueueWriter, ABoardThatDoesNotTakeASettingIsToldOncePerSettingByName)
{
    // Bytes 20..23 are "m_step", 30 and 31 "m_speed_y"; 50 belongs to no setting.
    writer_.SetParameterName([](int32_t address) {
        if (address >= 20 && address < 24) return std::string("m_step");
        if (address >= 30 && address < 32) return std::string("m_speed_y");
        return std::string();
    });
    // Addresses 20 and 22 both belong to m_step, 31 to m_speed_y and 50 to no setting. That makes
    // four failed bytes but three messages, while 21, 23 and 30 are written.
    const std::set<int32_t> refused = {20, 22, 31, 50};
    writer_.SetWriteByte([&](uint32_t address, uint32_t, int32_t) {
        return refused.count(int32_t(address)) ? EepromQueueWriter::kWriteFailed : EepromQueueWriter::kWritten;
    });
    for (int32_t a : {20, 21, 22, 23, 30, 31, 50}) queue_.QueueEepromByte(a, 1, 0);
    Drain();
    EXPECT_EQ(writer_.GetFailedCount(), 4u);
    EXPECT_EQ(writer_.GetWrittenCount(), 3u);
    // Refused bytes are not put back, as the link stayed up.
    EXPECT_EQ(queue_.GetEepromQueueSize(), 0u);
    // A byte without a setting is named by its address, here "EEPROM 50".
    EXPECT_EQ(told_, (std::vector<std::string>{EepromQueueWriter::WriteFailedTextZh("m_step"),
                                               EepromQueueWriter::WriteFailedTextZh("m_speed_y"),
                                               EepromQueueWriter::WriteFailedTextZh("EEPROM 50")}));
    // A later change of the same setting that fails again is told again.
    queue_.QueueEepromByte(22, 5, 0);
    // The earlier message for m_step does not silence this one, so the total rises from three to
    // four.
    Drain();
    ASSERT_EQ(told_.size(), 4u);
    EXPECT_EQ(told_.back(), EepromQueueWriter::WriteFailedTextZh("m_step"));
}

TEST_F(QueueWriter, AFailedWriteWithTheLinkUpIsCountedAndNotRepeated)
{
    writer_.SetWriteByte([](uint32_t, uint32_t, int32_t) { return EepromQueueWriter::kWriteFailed; });
    queue_.QueueEepromByte(5, 1, 0);
    EXPECT_TRUE(writer_.Step());
    // The queue is empty, which shows that the failed request was not put back.
    EXPECT_FALSE(writer_.Step());
    EXPECT_EQ(writer_.GetFailedCount(), 1u);
}

TEST_F(QueueWriter, TheThreadEmptiesTheQueueAndStopsOnRequest)
{
    // The write function runs on the writer's thread while the test waits on its own, so the
    // counter needs a lock.
    std::mutex lock;
    size_t count = 0;
    writer_.SetWriteByte([&](uint32_t, uint32_t, int32_t) {
        std::lock_guard<std::mutex> guard(lock);
        ++count;
        return EepromQueueWriter::kWritten;
    });
    // Without a link-lost test the writer relies on the link-up test, which the fixture has set to
    // answer true.
    writer_.SetLinkLostTest(nullptr);
    writer_.Start();
    // The thread is already running and may take requests between these calls. The addresses all
    // differ, so none are merged and exactly 300 writes are due.
    for (int i = 0; i < 300; ++i) queue_.QueueEepromByte(i, 1, 0);
    EXPECT_TRUE(simlink::Eventually([&] { return queue_.GetEepromQueueSize() == 0; }));
    // A taken request no longer counts in the queue size, so the size can reach 0 while the last
    // byte is still being written. Stopping the thread first makes the count below final.
    writer_.Stop();
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(count, 300u);
}

// A writer never told how to see the link writes nothing: it cannot know the link is up.
TEST_F(QueueWriter, AWriterWithoutALinkUpTestWritesNothing)
{
    // A fresh writer on the same queue, as the fixture's own already has its link tests set.
    EepromQueueWriter unwired(queue_);
    int writes = 0;
    unwired.SetWriteByte([&](uint32_t, uint32_t, int32_t) {
        ++writes;
        return EepromQueueWriter::kWritten;
    });
    queue_.QueueEepromByte(7, 1, 0);
    EXPECT_FALSE(unwired.Step());
    EXPECT_EQ(writes, 0);
    // The request was not taken and dropped; it still waits for a writer that can see the link.
    EXPECT_EQ(queue_.GetEepromQueueSize(), 1u);
}

}  // namespace
