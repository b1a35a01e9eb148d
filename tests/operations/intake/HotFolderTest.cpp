// The hot folder: finding a job, its copies and the body's waits on a fake clock.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/FileIO.h"
#include "operations/intake/HotFolder.h"

namespace {

namespace fs = std::filesystem;

// These tests drive the hot folder functions against real files in a temporary folder while the
// fixture itself stands in for the services those functions call. SetUp writes a program folder
// with two settings files and an empty hot folder; a test then adds job files and passes itself to
// RunHotFolderPrint. The service methods wait for nothing and print nothing: they record sleeps,
// messages, log lines and started jobs, and a few switches make them refuse or stay busy. Tests
// compare those records and the files left on disk with the returned outcome.
class HotFolderTest : public ::testing::Test, public HotFolderServices {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() /
                ("hot_folder_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "prog");
        fs::create_directories(root_ / "hot");
        // The closing slash matters, since file names are appended directly; hot_ has none, so
        // tests add their own.
        program_ = (root_ / "prog").string() + "/";
        hot_ = (root_ / "hot").string();
        // The folder's path is stored with a CR LF after it, so the tests pass only if the reader
        // drops the line end.
        Write(program_ + "hot_fold.txt", hot_ + "\r\n");
        Write(program_ + "m_hot_print.txt", "1");
    }
    void TearDown() override { fs::remove_all(root_); }

    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // A VKDR job of 4 channels, 3 rows of 10 bytes; `missing` bytes short of whole.
    static std::string Job(const std::string& path, size_t missing = 0)
    {
        PRN_HEADER h;
        h.width = 40;
        h.height = 3;
        h.channels = 4;
        h.bytesPerLine = 10;
        // A whole job is 84 header bytes plus 3 rows x 4 channels x 10 bytes, 204 in all; with
        // missing = 7 it is 197. ToBytes overwrites the front of the string, so missing may be at
        // most 120.
        std::string bytes(84 + 120 - missing, '\x55');
        h.ToBytes(reinterpret_cast<uint8_t*>(bytes.data()));
        Write(path, bytes);
        return path;
    }

    // HotFolderServices on a fake clock.
    bool Sleep(int ms) override
    {
        // No time passes here. The hook runs inside the wait, which lets a test change a file
        // between the looks taken before and after it.
        sleeps_.push_back(ms);
        if (onSleep_)
            onSleep_();
        return true;
    }
    void ShowMessage(const std::string&, const std::string& english) override { messages_.push_back(english); }
    bool ReadJobHeader(const std::string& path, PRN_HEADER& header, uint32_t& headerSize) override
    {
        int32_t length = 0;
        auto bytes = ReadBinaryFile(path, length);
        // The length is tested before the tag is loaded, so a file shorter than a header is never
        // read past its end.
        if (!bytes || length < 84 || PrnLoadLe32(reinterpret_cast<uint8_t*>(bytes.get())) != kPrnMagicVKDR)
            return false;
        header = PRN_HEADER::FromBytes(reinterpret_cast<uint8_t*>(bytes.get()));
        headerSize = 84;
        return true;
    }
    bool IsPrinterTestEnabled() override { return printerTest_; }
    void PrintNozzleCheck() override { patternTicks_ = 3; ++nozzleChecks_; }
    // Counts down only while positive: after PrintNozzleCheck sets 3 it answers true three times,
    // then false, and stays at 0.
    bool IsPatternPrinting() override { return patternTicks_ > 0 && patternTicks_--; }
    bool StartHotFolderJob(const TaskInfo& job) override
    {
        if (busy_)
            return false;
        started_.push_back(job);
        return true;
    }
    void WriteLog(int code, const std::string& text) override { logs_.push_back(std::to_string(code) + " " + text); }

    fs::path root_;
    std::string program_, hot_;
    std::vector<int> sleeps_;
    std::vector<TaskInfo> started_;
    std::vector<std::string> logs_;
    std::vector<std::string> messages_;
    std::function<void()> onSleep_;
    bool printerTest_ = false, busy_ = false;
    int patternTicks_ = 0, nozzleChecks_ = 0;
};

TEST_F(HotFolderTest, OnlyFilesEndingInPrnOrPrtAreJobs)
{
    EXPECT_EQ(FindHotFolderJob(program_), "");
    Write(hot_ + "/a.txt", "x");
    Write(hot_ + "/old.prn.bak", "x");
    Write(hot_ + "/Upper.PRN", "x");
    // The ending is matched in lower case and at the very end of the name. A folder called x.prn
    // is no job either, and the files in it are not searched.
    fs::create_directories(hot_ + "/x.prn");
    Write(hot_ + "/x.prn/inner.prn", "x");
    EXPECT_EQ(FindHotFolderJob(program_), "");
    Write(hot_ + "/zeta.prt", "x");
    EXPECT_EQ(FindHotFolderJob(program_), hot_ + "/zeta.prt");
    Write(hot_ + "/job.prn", "x");
    EXPECT_EQ(FindHotFolderJob(program_), hot_ + "/job.prn");

    // An empty settings file and a missing one both mean no job, though two job files still lie in
    // the folder.
    Write(program_ + "hot_fold.txt", "");
    EXPECT_EQ(FindHotFolderJob(program_), "");
    fs::remove(program_ + "hot_fold.txt");
    EXPECT_EQ(FindHotFolderJob(program_), "");
}

TEST_F(HotFolderTest, CopiesComeFromTheFileNameOnly)
{
    // A number counts only between two dollar signs: in job$3$2.prn the 2 is not closed, so x
    // stays 1. Values below 1 become 1 without spoiling the next one: $-4$5$ gives 1 and 5.
    const struct {
        const char* path;
        int y, x;
    } cases[] = {
        {"/h/job$3$2$.prn", 3, 2}, {"/h/job$3$.prn", 3, 1},   {"/h/job$3$2.prn", 3, 1},
        {"/h/job$0$.prn", 1, 1},   {"/h/job$-4$5$.prn", 1, 5}, {"/h/job.prn", 1, 1},
        {"/h$7$/job.prn", 1, 1},   {"/h$7$/job$2$.prn", 2, 1},
    };
    for (const auto& c : cases) {
        const HotFolderCopies copies = ParseHotFolderCopies(c.path);
        EXPECT_EQ(copies.copiesY, c.y) << c.path;
        EXPECT_EQ(copies.copiesX, c.x) << c.path;
    }
}

TEST_F(HotFolderTest, AWholeFileStartsItsJobAfterTheWait)
{
    // The folder name carries a count of its own, which would show up as 9 copies if the whole
    // path were parsed.
    fs::create_directories(root_ / "a$9$");
    const std::string path = Job((root_ / "a$9$" / "job$3$2$.prn").string());
    EXPECT_EQ(RunHotFolderPrint(program_, path, *this), HotFolderOutcome::Started);
    EXPECT_EQ(sleeps_, std::vector<int>{kHotFolderWaitMs});
    ASSERT_EQ(started_.size(), 1u);
    const TaskInfo& job = started_[0];
    EXPECT_EQ(job.file_path, path);
    EXPECT_EQ(job.hot_folder_job, 1);
    EXPECT_EQ(job.copies_y, 3.0);
    EXPECT_EQ(job.copies_x, 2.0);
    EXPECT_EQ(job.header.height, 3u);
    EXPECT_TRUE(job.name == "Hot fold print" || job.name == "热文件夹打印") << job.name;
    EXPECT_TRUE(logs_.empty()) << "the job start logs the start line, once";
    EXPECT_TRUE(fs::exists(path));  // the print-job thread deletes it after the job
}

TEST_F(HotFolderTest, GrowingUnreadableOffAndBusyStartNothing)
{
    // More of it arrives during the wait.
    const std::string growing = Job(hot_ + "/growing.prn", 5);
    // The file goes from 199 to 200 bytes, still short of 204. The change of size during the wait
    // makes it Growing rather than Partial.
    onSleep_ = [&] { std::ofstream(growing, std::ios::binary | std::ios::app) << "\x55"; };
    EXPECT_EQ(RunHotFolderPrint(program_, growing, *this), HotFolderOutcome::Growing);
    EXPECT_TRUE(fs::exists(growing));
    onSleep_ = nullptr;

    const std::string unreadable = hot_ + "/bad.prn";
    // 100 bytes are enough for a header, but the tag is zero, so ReadJobHeader fails. This is the
    // one outcome in this test that removes the file.
    Write(unreadable, std::string(100, '\0'));
    EXPECT_EQ(RunHotFolderPrint(program_, unreadable, *this), HotFolderOutcome::Unreadable);
    EXPECT_FALSE(fs::exists(unreadable));

    const std::string whole = Job(hot_ + "/whole.prn");
    busy_ = true;  // a RIP job or a Start came during the wait
    EXPECT_EQ(RunHotFolderPrint(program_, whole, *this), HotFolderOutcome::Busy);
    EXPECT_TRUE(fs::exists(whole));
    EXPECT_EQ(sleeps_, (std::vector<int>{kHotFolderWaitMs, kHotFolderWaitMs, kHotFolderWaitMs}));

    sleeps_.clear();
    // A leading 1 is not enough to switch the hot folder on: "12" counts as off, just like "0" and
    // an empty file.
    for (const char* off : {"0", "", "12"}) {
        Write(program_ + "m_hot_print.txt", off);
        EXPECT_EQ(RunHotFolderPrint(program_, whole, *this), HotFolderOutcome::Disabled) << off;
    }
    EXPECT_EQ(sleeps_, (std::vector<int>{kHotFolderOffWaitMs, kHotFolderOffWaitMs, kHotFolderOffWaitMs}));
    EXPECT_TRUE(started_.empty());
}

// A copy into the hot folder that broke off: the file is short and stays so. It once held the hot
// folder for good (it is the first file, looked at again each tick); now it is set aside with a
// message and the files after it print. Once its size changes it is looked at again.
TEST_F(HotFolderTest, APartialFileIsSetAsideWithAMessageAndTheRestGoesOn)
{
    // No hook is set, so the 197 bytes are the same before and after the wait.
    const std::string partial = Job(hot_ + "/a.prn", 7);
    const std::string whole = Job(hot_ + "/b.prn");
    ASSERT_EQ(FindHotFolderJob(program_), partial);
    EXPECT_EQ(RunHotFolderPrint(program_, partial, *this), HotFolderOutcome::Partial);
    EXPECT_EQ(messages_, std::vector<std::string>{"A hot folder file is incomplete and was skipped: a.prn"});
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0].rfind("10650 ", 0), 0u) << logs_[0];
    EXPECT_TRUE(fs::exists(partial));  // kept: nothing of the operator's is deleted

    // Only the program folder is passed in, so the file set aside by the run above is remembered
    // between the two calls, outside the fixture.
    EXPECT_EQ(FindHotFolderJob(program_), whole);
    EXPECT_EQ(RunHotFolderPrint(program_, whole, *this), HotFolderOutcome::Started);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].file_path, whole);

    // The rest of the copy arrives: the file is a job again.
    fs::remove(whole);
    Job(partial);
    EXPECT_EQ(FindHotFolderJob(program_), partial);
    EXPECT_EQ(RunHotFolderPrint(program_, partial, *this), HotFolderOutcome::Started);
}

TEST_F(HotFolderTest, ThePrinterTestRunsFirstAndIsWaitedFor)
{
    printerTest_ = true;
    const std::string path = Job(hot_ + "/job.prn");
    EXPECT_EQ(RunHotFolderPrint(program_, path, *this), HotFolderOutcome::Started);
    EXPECT_EQ(nozzleChecks_, 1);
    // The wait for the file comes first; then each true answer from IsPatternPrinting costs one
    // sleep of 1 ms.
    EXPECT_EQ(sleeps_, (std::vector<int>{kHotFolderWaitMs, 1, 1, 1}));
    EXPECT_EQ(started_.size(), 1u);
}

}  // namespace
