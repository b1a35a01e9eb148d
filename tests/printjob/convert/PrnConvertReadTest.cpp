// ReadPrnData: a short read is retried from the same place every 100 ms, with a log line each
// time and a message box every 100th time, until the bytes come or the job is cancelled.
#include "PrnConvertTestSupport.h"

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "printdata/PrnInputFile.h"
#include "printjob/convert/PrnConvertIo.h"
#include "printjob/convert/PrnConvertMessages.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace convtest;

// Calls ReadPrnData on files that are too short, and uses the onSleep hook to change the file or
// the job between two retries.
class PrnConvertRead : public ConvertTest {
protected:
    std::string MakeFile(size_t bytes)
    {
        std::vector<uint8_t> data(bytes);
        // The value follows from the position and repeats only after 256 bytes, so a read from the
        // wrong offset shows: byte 20 is 141, byte 21 is 148.
        for (size_t i = 0; i < bytes; ++i)
            data[i] = uint8_t(i * 7 + 1);
        const std::string path = Exe("source.prn");
        EXPECT_TRUE(synthprn::WriteFile(path, data));
        return path;
    }
    PrnConverterRun run_{services_};
};

TEST_F(PrnConvertRead, AFileThatStaysShortIsRetriedUntilTheCancel)
{
    // The file has 50 of the 100 bytes asked for and never grows, so only the cancel raised in the
    // 250th pause can end the call.
    PrnInputFile file;
    ASSERT_TRUE(file.Open(MakeFile(50)));
    int pauses = 0;
    services_.onSleep = [&](int ms) {
        EXPECT_EQ(ms, 100);
        if (++pauses == 250)
            services_.cancel = true;
    };
    std::vector<uint8_t> buffer(100);
    EXPECT_FALSE(ReadPrnData(run_, file, buffer.data(), buffer.size()));
    EXPECT_EQ(pauses, 250);
    EXPECT_EQ(services_.LogCount(kLogReadRetry), 250);  // one line per retry, 100 ms apart
    EXPECT_EQ(services_.Logs().front().second, "读取文件失败,文件重新打开!");
    // A box at the 100th and the 200th retry.
    EXPECT_EQ(services_.Messages(), (std::vector<Message>{{kPrnFileDamaged.chinese, kPrnFileDamaged.english},
                                                          {kPrnFileDamaged.chinese, kPrnFileDamaged.english}}));
}

TEST_F(PrnConvertRead, AFileThatGrowsIsReadFromTheSamePlace)
{
    const std::string path = MakeFile(60);
    PrnInputFile file;
    ASSERT_TRUE(file.Open(path));
    // Reading 70 bytes from offset 20 needs the file to reach 90, but it ends at 60 until the
    // third pause adds 40 bytes that continue the pattern.
    ASSERT_TRUE(file.Seek(20));
    int pauses = 0;
    services_.onSleep = [&](int) {
        if (++pauses == 3) {
            std::vector<uint8_t> more(40);
            for (size_t i = 0; i < more.size(); ++i)
                more[i] = uint8_t((60 + i) * 7 + 1);
            ASSERT_TRUE(platform::AppendFile(path, more.data(), more.size()));
        }
    };
    std::vector<uint8_t> buffer(70);
    ASSERT_TRUE(ReadPrnData(run_, file, buffer.data(), buffer.size()));
    // The first byte must be that of offset 20. A retry that went on from the end of the short
    // read, or from the start of the file, would fail here.
    for (size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], uint8_t((20 + i) * 7 + 1)) << i;
    EXPECT_EQ(services_.LogCount(kLogReadRetry), 3);
    EXPECT_TRUE(services_.Messages().empty());
    // 20 + 70: the failed attempts leave no trace in the file position.
    EXPECT_EQ(file.Tell(), 90u);
}

TEST_F(PrnConvertRead, AFileThatCannotBeReopenedIsToldEachTime)
{
    const std::string path = MakeFile(10);
    PrnInputFile file;
    ASSERT_TRUE(file.Open(path));
    // With the path gone the retry can't open the file again, which gives a message on each of the
    // two rounds and not only on every 100th.
    ASSERT_TRUE(platform::RemoveFile(path));
    int pauses = 0;
    services_.onSleep = [&](int) {
        if (++pauses == 2)
            services_.printing = false;  // the job has ended
    };
    uint8_t buffer[20];
    EXPECT_FALSE(ReadPrnData(run_, file, buffer, sizeof buffer));
    EXPECT_EQ(services_.Messages(), (std::vector<Message>{{kPrnOpenFailed.chinese, kPrnOpenFailed.english},
                                                          {kPrnOpenFailed.chinese, kPrnOpenFailed.english}}));
}

// Neither the cancel flag nor the printing flag changes here, so the run's own stop request has to
// break the loop.
TEST_F(PrnConvertRead, TheJobsStopRequestEndsTheRetries)
{
    PrnInputFile file;
    ASSERT_TRUE(file.Open(MakeFile(5)));
    ASSERT_TRUE(run_.Start(PrnConverterKind::EightChannel, [&](PrnConverterRun& r) {
        uint8_t buffer[20];
        return ReadPrnData(r, file, buffer, sizeof buffer) ? PrnConvertResult::Done() : PrnConvertResult::Stopped();
    }));
    // Three logged retries show that the thread is inside the retry loop before it is told to
    // stop.
    while (services_.LogCount(kLogReadRetry) < 3)
        std::this_thread::yield();
    // The body uses the local file by reference, so the run has to be over before the test
    // returns.
    run_.Stop();
    EXPECT_TRUE(run_.Ended());
    EXPECT_EQ(run_.Result().state, PrnConvertResult::State::Stopped);
}

} // namespace
