// "prn_files.txt": the lines the loader takes and drops, a save and load that keep the records,
// and saves that a killed process never leaves half written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <climits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/mainwindow/JobViewFixture.h"
#include "common/FileIO.h"
#include "mainwindow/joblist/JobListFile.h"
#include "platform/os/Files.h"

namespace jobview_test {
namespace {

// A plain header as the file's hex field (a plain header needs no key to read).
std::string PlainHex(const PRN_HEADER& header, size_t digits = 168)
{
    uint8_t bytes[kPrnHeaderSize];
    header.ToBytes(bytes);
    std::string hex;
    for (uint8_t b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        hex += pair;
    }
    return hex.substr(0, digits);
}

std::string WriteList(const std::string& path, const std::string& text)
{
    EXPECT_TRUE(WriteBinaryFile(path, text.data(), int32_t(text.size())));
    return path;
}

using JobListFile = JobViewTest;

TEST_F(JobListFile, TheFixtureLinesLoadAsTheFileRulesSay)
{
    const std::string h = PlainHex(Header(7200, 6000, 720, 600));
    const std::string pass = "*0*1.000000*1.000000*0*0*0*0*0*0*";
    const std::string text =
        "/jobs/two.prn*" + h + "\r\n" +                                       // two fields
        "/jobs/twelve.prn*" + h + pass + "twelve.prn\r\n" +                   // name last, CR LF
        "/jobs/p8.prn*" + h + pass + "p8.prn*0*0*8\r\n" +                     // pass setting 8 loads
        "/jobs/p9.prn*" + h + pass + "p9.prn*0*0*9\r\n" +                     // 9 is dropped
        "/jobs/pm.prn*" + h + pass + "pm.prn*0*0*-1\r\n" +                    // -1 is dropped
        "/jobs/f40.prn*" + h + pass + "f40.prn*0*0*1*40.500000\r\n" +         // fraction dropped
        "/jobs/f150.prn*" + h + pass + "f150.prn*0*0*1*150.000000*7*1*18446744073709551615\r\n" +
        "/jobs/short.prn*" + h.substr(0, 100) + pass + "short.prn\r\n" +      // short header skipped
        "only-one-field\r\n";
    const std::string path = WriteList(Exe("prn_files.txt"), text);
    ASSERT_TRUE(LoadJobList(jobs, path, [](TaskInfo&) {}));

    ASSERT_EQ(jobs.GetCount(), 5);
    const TaskInfo* two = jobs.GetTask(0);
    EXPECT_EQ(two->file_path, "/jobs/two.prn");
    EXPECT_EQ(two->name, "");
    EXPECT_EQ(two->copies_x, 1.0);
    EXPECT_EQ(two->header.width, 7200u);
    EXPECT_EQ(two->header.magic, kPrnMagicVKDR);
    EXPECT_EQ(jobs.GetTask(1)->name, "twelve.prn");
    EXPECT_EQ(jobs.GetTask(2)->pass_setting, 8);
    EXPECT_EQ(jobs.GetTask(3)->feather, 40.0);
    const TaskInfo* f150 = jobs.GetTask(4);
    EXPECT_EQ(f150->feather, 0.0);
    EXPECT_EQ(f150->spare_int, 7);
    EXPECT_EQ(f150->completed, 1);
    EXPECT_EQ(f150->job_value, 18446744073709551615ull);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(jobs.GetTask(i)->list_index, i);
}

TEST_F(JobListFile, SaveAndLoadKeepTheRecordsButTheFeatherFraction)
{
    for (int i = 0; i < 3; ++i) {
        TaskInfo job = Job("job" + std::to_string(i) + ".prn", "/jobs/job" + std::to_string(i) + ".prn");
        job.header = Header(1000 + i, 2000, 720, 1200, i == 2 ? kPrnMagicDUZI : kPrnMagicVKDR);
        job.header.reserved48[4] = uint8_t(i + 1);
        job.run_option = 2;
        job.copies_x = 2.5;
        job.copies_y = 1.0 / 3;
        job.area_x_mm = 10.1234567;
        job.area_width_mm = 99.9;
        job.hot_folder_job = 1;
        job.area_print = 1;
        job.space_y_mm = 5;
        job.pass_setting = i;
        job.feather = 40.5;
        job.spare_int = -3;
        job.completed = 1;
        job.job_value = 1234567890123ull;
        job.list_index = 99;
        jobs.Append(job);
    }
    const std::string path = Exe("prn_files.txt");
    ASSERT_TRUE(SaveJobList(jobs, path));
    const std::string text = ReadTextFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

    JobList loaded;
    ASSERT_TRUE(LoadJobList(loaded, path, [](TaskInfo&) {}));
    ASSERT_EQ(loaded.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TaskInfo& a = *jobs.GetTask(i);
        const TaskInfo& b = *loaded.GetTask(i);
        EXPECT_EQ(b.file_path, a.file_path);
        EXPECT_EQ(b.name, a.name);
        uint8_t x[kPrnHeaderSize], y[kPrnHeaderSize];
        a.header.ToBytes(x);
        b.header.ToBytes(y);
        EXPECT_EQ(0, std::memcmp(x, y, sizeof x));
        EXPECT_EQ(b.run_option, 2);
        EXPECT_DOUBLE_EQ(b.copies_x, 2.5);
        EXPECT_DOUBLE_EQ(b.copies_y, 0.333333);
        EXPECT_DOUBLE_EQ(b.area_x_mm, 10.123457);
        EXPECT_DOUBLE_EQ(b.area_width_mm, 99.9);
        EXPECT_EQ(b.hot_folder_job, 1);
        EXPECT_EQ(b.area_print, 1);
        EXPECT_DOUBLE_EQ(b.space_y_mm, 5);
        EXPECT_EQ(b.pass_setting, i);
        EXPECT_EQ(b.feather, 40.0);
        EXPECT_EQ(b.spare_int, -3);
        EXPECT_EQ(b.completed, 1);
        EXPECT_EQ(b.job_value, 1234567890123ull);
        EXPECT_EQ(b.list_index, i);
    }
    // The header is stored enciphered: the plain tag does not show in the file.
    EXPECT_EQ(text.find(PlainHex(jobs.GetTask(0)->header).substr(0, 8)), std::string::npos);
}

// A NUL byte in one line (a crash while the disk wrote it) ended the text there: every later job
// was dropped and the next save erased them. Only the damaged line is skipped, and the file as it
// was is kept beside the list.
TEST_F(JobListFile, ANulByteSkipsOnlyItsLineAndTheFileIsKept)
{
    for (int i = 0; i < 4; ++i)
        jobs.Append(Job("job" + std::to_string(i) + ".prn", "/jobs/job" + std::to_string(i) + ".prn"));
    const std::string path = Exe("prn_files.txt");
    ASSERT_TRUE(SaveJobList(jobs, path));
    std::string text = ReadTextFile(path);
    const size_t second = text.find("/jobs/job1.prn");
    ASSERT_NE(second, std::string::npos);
    text[second + 3] = '\0';
    WriteList(path, text);

    JobList loaded;
    ASSERT_TRUE(LoadJobList(loaded, path, [](TaskInfo&) {}));
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetTask(0)->file_path, "/jobs/job0.prn");
    EXPECT_EQ(loaded.GetTask(1)->file_path, "/jobs/job2.prn");
    EXPECT_EQ(loaded.GetTask(2)->file_path, "/jobs/job3.prn");
    std::string kept;
    ASSERT_TRUE(platform::ReadFile(path + ".damaged", kept));
    EXPECT_EQ(kept, text);

    // A file without damage leaves no copy.
    std::remove((path + ".damaged").c_str());
    ASSERT_TRUE(SaveJobList(loaded, path));
    ASSERT_TRUE(LoadJobList(loaded, path, [](TaskInfo&) {}));
    EXPECT_EQ(loaded.GetCount(), 3);
    EXPECT_FALSE(platform::ReadFile(path + ".damaged", kept));
}

// A file damaged by a crash or a bad disk, zero-filled from its first byte, in the middle or at
// its end: every line still readable loads, the file as it was is kept as "prn_files.txt.damaged"
// before the list is saved again, and the save after the load (the close) leaves that copy alone.
TEST_F(JobListFile, ADamagedFileIsKeptAndItsReadableLinesLoadWhereverTheDamageLies)
{
    struct Case {
        const char* where;
        int line;       // the line the zeros start in (-1: after the last one)
        int offset;     // byte of that line (negative: from the line's end, its CR LF included)
        size_t count;   // zeroed bytes, which may run on into the next line
        std::vector<std::string> loaded;
        size_t damaged;
    };
    const Case cases[] = {
        {"first byte", 0, 0, 1, {"job1", "job2", "job3"}, 1},
        // Line 0 and 10 bytes more: its line end zeroed too, the two read as one damaged line.
        {"into the second line", 0, 0, 0, {"job2", "job3"}, 1},
        {"middle", 1, 40, 10, {"job0", "job2", "job3"}, 1},
        {"end", 3, -12, 12, {"job0", "job1", "job2"}, 1},
        {"zeros after the end", -1, 0, 64, {"job0", "job1", "job2", "job3"}, 1},
    };
    const std::string path = Exe("prn_files.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        JobList original;
        for (int i = 0; i < 4; ++i)
            original.Append(Job("job" + std::to_string(i) + ".prn", "/jobs/job" + std::to_string(i) + ".prn"));
        ASSERT_TRUE(SaveJobList(original, path));
        std::string text = ReadTextFile(path);
        std::vector<size_t> starts{0};
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                starts.push_back(i + 1);
        ASSERT_EQ(starts.size(), 5u);
        size_t at = 0, count = c.count;
        if (c.line < 0) {
            at = text.size();
            text.append(c.count, 'x');  // the file grew but its last write never reached the disk
        } else {
            at = c.offset >= 0 ? starts[size_t(c.line)] + size_t(c.offset) : starts[size_t(c.line) + 1] - size_t(-c.offset);
        }
        if (count == 0)
            count = starts[1] + 10;
        for (size_t i = at; i < at + count && i < text.size(); ++i)
            text[i] = '\0';
        WriteList(path, text);
        std::remove((path + ".damaged").c_str());

        JobList loaded;
        JobListDamage damage;
        ASSERT_TRUE(LoadJobList(loaded, path, [](TaskInfo&) {}, &damage));
        EXPECT_TRUE(bool(damage));
        EXPECT_EQ(damage.lines, c.damaged);
        EXPECT_TRUE(damage.kept);
        EXPECT_EQ(damage.copy, path + ".damaged");
        std::vector<std::string> names;
        for (const TaskInfo* job : loaded.GetTasks())
            names.push_back(job->name.substr(0, job->name.size() - 4));
        EXPECT_EQ(names, c.loaded);

        ASSERT_TRUE(SaveJobList(loaded, path));
        std::string kept;
        ASSERT_TRUE(platform::ReadFile(path + ".damaged", kept));
        EXPECT_EQ(kept, text) << "the copy is the file as it was, not the list saved since";
        JobList again;
        ASSERT_TRUE(LoadJobList(again, path, [](TaskInfo&) {}, &damage));
        EXPECT_FALSE(bool(damage));
        EXPECT_EQ(again.GetCount(), int(c.loaded.size()));
    }
}

// Lines that are not records at all count as damage too; the pass-setting rule and blank lines
// do not.
TEST_F(JobListFile, OnlyUnreadableLinesCountAsDamage)
{
    const std::string h = PlainHex(Header(7200, 6000, 720, 600));
    const std::string pass = "*0*1.000000*1.000000*0*0*0*0*0*0*";
    struct Case {
        const char* label;
        std::string line;
        size_t damaged;
    };
    const Case cases[] = {
        {"a record", "/j/a.prn*" + h + pass + "a.prn", 0},
        {"blank", "\r", 0},
        {"pass setting 9", "/j/p.prn*" + h + pass + "p.prn*0*0*9", 0},
        {"one field", "only-one-field", 1},
        {"a cut header", "/j/s.prn*" + h.substr(0, 100), 1},
        {"not hex", "/j/x.prn*" + std::string(168, 'G'), 1},
        {"a NUL", "/j/n.prn*" + h + std::string(1, '\0'), 1},
    };
    for (const Case& c : cases) {
        size_t damaged = 99;
        ParseJobListText(c.line + "\r\n", &damaged);
        EXPECT_EQ(damaged, c.damaged) << c.label;
    }
}

TEST_F(JobListFile, AnEmptyListWritesAnEmptyFileThatLoadsNothing)
{
    const std::string path = Exe("prn_files.txt");
    ASSERT_TRUE(SaveJobList(jobs, path));
    EXPECT_EQ(GetFileLength(path), 0);
    JobList loaded;
    loaded.Append(Job("kept.prn"));
    EXPECT_FALSE(LoadJobList(loaded, path, [](TaskInfo&) {}));
    EXPECT_EQ(loaded.GetCount(), 1);  // a missing or empty file leaves the list as it was
}

TEST_F(JobListFile, OutOfRangeNumbersLoadWithoutOverflowAndLargeValuesWriteWhole)
{
    const std::string h = PlainHex(Header(7200, 6000, 720, 600));
    const std::optional<TaskInfo> job =
        ParseJobListLine("/j/a.prn*" + h + "*1e300*1e300*1*0*0*0*0*nan*0*a.prn*0*0*0*99999999999*0*0*0");
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->run_option, INT32_MIN);
    EXPECT_EQ(job->hot_folder_job, INT32_MIN);
    EXPECT_EQ(job->feather, 0.0);  // above 100
    const std::optional<TaskInfo> again = ParseJobListLine(FormatJobListLine(*job));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->copies_x, 1e300);
}

TEST_F(JobListFile, PathsThatWouldShiftTheFieldsAreNotStorable)
{
    EXPECT_TRUE(JobPathIsStorable("/jobs/ok name.prn"));
    for (const char* bad : {"/jobs/a*b.prn", "a\rb.prn", "a\nb.prn"})
        EXPECT_FALSE(JobPathIsStorable(bad)) << bad;
}

// A child saves ever longer lists and reports each finished save; it is killed at a random moment.
// The file it leaves always loads at least the jobs of the last finished save.
TEST_F(JobListFile, AKilledSaveNeverLeavesFewerJobsThanTheLastCompleteSave)
{
    const std::string path = Exe("prn_files.txt");
    std::mt19937 random(20261214);
    int known = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            JobList list;
            for (int i = 0; i < known; ++i)
                list.Append(Job("job" + std::to_string(i) + ".prn"));
            for (int n = known + 1;; ++n) {
                list.Append(Job("job" + std::to_string(n) + ".prn"));
                if (SaveJobList(list, path) && ::write(pipeEnds[1], &n, sizeof n) != sizeof n)
                    ::_exit(1);
            }
        }
        ::close(pipeEnds[1]);
        int finished = known, n = 0;
        // Until one save has finished, wait for it: a slow machine (or a sanitizer) may otherwise
        // kill every child before its first save ends.
        if (known == 0 && ::read(pipeEnds[0], &n, sizeof n) == sizeof n)
            finished = n;
        ::usleep(useconds_t(random() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        while (::read(pipeEnds[0], &n, sizeof n) == sizeof n)
            finished = n;
        ::close(pipeEnds[0]);

        JobList loaded;
        LoadJobList(loaded, path, [](TaskInfo&) {});
        ASSERT_GE(loaded.GetCount(), finished);
        ASSERT_LE(loaded.GetCount(), finished + 1);
        known = loaded.GetCount();
    }
    EXPECT_GT(known, 0);
}

}  // namespace
}  // namespace jobview_test
