#pragma once
// Shared helpers of the PRN conversion tests: a recording stand-in for the main window's services,
// a program folder with its temp folder, job files made from synthetic rasters, and helpers that
// run one converter to its end or drain the RIP line queue.
#include "printdata/RipDataQueue.h"
#include "printjob/convert/PrnConvertFiles.h"
#include "printjob/convert/PrnConvertQueue.h"
#include "printjob/convert/PrnConvertServices.h"
#include "printjob/convert/PrnConverterRun.h"

#include "tests/common/ProgramFolderFixture.h"
#include "tests/printdata/SyntheticPrn.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace convtest {

struct Message {
    std::string chinese, english;
    bool operator==(const Message& o) const { return chinese == o.chinese && english == o.english; }
};

class FakeConvertServices : public PrnConvertServices {
public:
    void ShowMessage(const std::string& chinese, const std::string& english, int board, bool onThread) override;
    void WriteLog(int code, const std::string& text) override;
    bool IsCancelRequested() override { return cancel.load(); }
    bool IsPrinting() override { return printing.load(); }
    // Every pause takes at most 1 ms of real time; onSleep sees the asked length first.
    void Sleep(int ms) override;

    std::vector<Message> Messages();
    std::vector<std::pair<int, std::string>> Logs();
    int LogCount(int code);

    std::atomic<bool> cancel{false};
    std::atomic<bool> printing{true};
    std::function<void(int)> onSleep;

private:
    std::mutex lock_;
    std::vector<Message> messages_;
    std::vector<std::pair<int, std::string>> logs_;
};

// The program folder of the test with "temp/" in it.
class ConvertTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    std::string Temp(const std::string& name = "") const { return Exe("temp/" + name); }
    // Writes the raster of the shape as a job file beside the program; returns its path.
    std::string WriteJob(const synthprn::JobShape& shape, const std::string& name = "job.prn");
    static std::vector<uint8_t> ReadAll(const std::string& path);

    FakeConvertServices services_;
};

// Runs a converter on the run's thread and waits for its end.
PrnConvertResult RunToEnd(PrnConverterRun& run, PrnConverterRun::Body body);

// Every line left in the queue, in order (the stream must have ended).
std::vector<std::vector<uint8_t>> Drain(RipDataQueue& queue);

// The channel line of the shape's row, as the synthetic raster has it.
std::vector<uint8_t> Line(const synthprn::JobShape& shape, uint64_t row, uint32_t channel);

// A job record whose header is the shape's (legacy fields mapped to their 84-byte places).
TaskInfo TaskFor(const synthprn::JobShape& shape, const std::string& path);

inline std::vector<uint8_t> Bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> b;
    for (int x : v)
        b.push_back(uint8_t(x));
    return b;
}

} // namespace convtest
