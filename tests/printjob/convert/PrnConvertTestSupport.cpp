/*
 * Records what converters report, writes their synthetic job files and runs them on the run's
 * thread. A test normally writes a job, passes a body to RunToEnd and then empties the queue with
 * Drain, comparing the result with Line. Messages and logs are shared between the converter's
 * thread and the test, so one mutex guards both lists.
 */
#include "PrnConvertTestSupport.h"

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "printjob/convert/PrnConvertSource.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace convtest {

void FakeConvertServices::ShowMessage(const std::string& chinese, const std::string& english, int, bool)
{
    std::lock_guard<std::mutex> lock(lock_);
    messages_.push_back({chinese, english});
}

void FakeConvertServices::WriteLog(int code, const std::string& text)
{
    std::lock_guard<std::mutex> lock(lock_);
    logs_.emplace_back(code, text);
}

// The hook runs on the pausing thread and outside the lock, so it may call LogCount or Messages
// without a deadlock.
void FakeConvertServices::Sleep(int ms)
{
    if (onSleep)
        onSleep(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 1)));
}

std::vector<Message> FakeConvertServices::Messages()
{
    std::lock_guard<std::mutex> lock(lock_);
    return messages_;
}

// Returns a copy, so a test can look at it while the converter goes on logging.
std::vector<std::pair<int, std::string>> FakeConvertServices::Logs()
{
    std::lock_guard<std::mutex> lock(lock_);
    return logs_;
}

int FakeConvertServices::LogCount(int code)
{
    std::lock_guard<std::mutex> lock(lock_);
    return int(std::count_if(logs_.begin(), logs_.end(), [code](const auto& l) { return l.first == code; }));
}

void ConvertTest::SetUp()
{
    ProgramFolderTest::SetUp();
    ASSERT_TRUE(platform::MakeDir(Exe("temp")));
}

std::string ConvertTest::WriteJob(const synthprn::JobShape& shape, const std::string& name)
{
    const std::string path = Exe(name);
    EXPECT_TRUE(synthprn::WriteFile(path, synthprn::File(shape)));
    return path;
}

std::vector<uint8_t> ConvertTest::ReadAll(const std::string& path)
{
    std::string s;
    platform::ReadFile(path, s);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Nothing reads the queue meanwhile, so the body must not push more lines than the ring holds, or
// this never returns.
PrnConvertResult RunToEnd(PrnConverterRun& run, PrnConverterRun::Body body)
{
    EXPECT_TRUE(run.Start(PrnConverterKind::OneBit, std::move(body)));
    while (!run.Ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.Stop();
    return run.Result();
}

// The line size comes from the header, so the converter must have set it before.
std::vector<std::vector<uint8_t>> Drain(RipDataQueue& queue)
{
    std::vector<std::vector<uint8_t>> lines;
    const uint32_t bpl = queue.GetHeader().bytesPerLine;
    std::vector<uint8_t> line(bpl);
    while (queue.PopInto(line.data(), line.size()))
        lines.push_back(line);
    return lines;
}

std::vector<uint8_t> Line(const synthprn::JobShape& shape, uint64_t row, uint32_t channel)
{
    std::vector<uint8_t> line(synthprn::BytesPerLine(shape));
    synthprn::FillLine(shape, row, channel, line.data());
    return line;
}

TaskInfo TaskFor(const synthprn::JobShape& shape, const std::string& path)
{
    std::vector<uint8_t> bytes = synthprn::HeaderBytes(shape);
    // Padded to the full header size; for a legacy job the parser is still told that only 48 bytes
    // count.
    bytes.resize(kPrnHeaderSize, 0);
    PrnSourceHeader h;
    EXPECT_TRUE(ParsePrnSourceHeader(bytes.data(), shape.legacy ? 48 : kPrnHeaderSize, h));
    TaskInfo task;
    task.file_path = path;
    task.header = h.Mapped(false);
    return task;
}

} // namespace convtest
