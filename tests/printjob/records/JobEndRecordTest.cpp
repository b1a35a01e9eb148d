// The job-end record: completed from the job's statistics and the day counter, written over the
// record the job's start appended; a calibration job is refused and leaves the file alone.
#include "printjob/records/JobEndRecord.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/printjob/support/FakePrintJobWindow.h"
#include "history/HistoryPaths.h"
#include "history/LittleEndian.h"
#include "platform/os/Files.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

class JobEndRecordTest : public ProgramFolderTest {
protected:
    std::string HistoryFile() {
        std::string s;
        platform::ReadFile(GetHistoryFilePath(kPrintHistoryFileName), s);
        return s;
    }
    static double DoubleAt(const std::string& bytes, size_t offset) {
        LeDouble d;
        std::memcpy(d.bytes, bytes.data() + offset, 8);
        return d;
    }
    // Starts a job as the print-job thread does: a fresh record, appended.
    static void StartJob(jobtest::FakePrintJobWindow& window, const std::string& name) {
        window.record = PrintHistoryRecord();
        window.record.StampTime();
        window.record.SetJobName(name);
        window.record.cancelMark = 'N';
        window.GetPrintHistory().AddRecord(window.record, true, kPrintHistoryFileName);
    }
};

TEST_F(JobEndRecordTest, StatisticsAndDropsFillTheRecordWrittenInPlace) {
    jobtest::FakePrintJobWindow window;
    StartJob(window, "earlier");
    StartJob(window, "poster");
    uint64_t* counts = window.ink.StartBaseline();  // channel Y, M, C, K x big, middle, small
    counts[0] += 600;
    counts[3] += 400;
    counts[4] += 2000;
    counts[11] += 3000;
    window.bigCountPerLitre = 1e6;

    TaskStatistics s;
    s.area = 2.5;
    s.print_length = 1234;
    s.copies_y = 2;
    s.copies_x = 3;
    EXPECT_TRUE(FinishPrintHistoryRecord(window, s));

    const std::string file = HistoryFile();
    ASSERT_EQ(file.size(), 2u * 392);  // rewritten, not appended
    const std::string last = file.substr(392);
    EXPECT_STREQ(last.c_str() + 20, "poster");
    EXPECT_EQ(DoubleAt(last, 280), 2.5);
    EXPECT_EQ(DoubleAt(last, 288), 6.0);
    EXPECT_DOUBLE_EQ(DoubleAt(last, 296), 1.234);
    EXPECT_EQ(DoubleAt(last, 304), 1000.0);
    EXPECT_EQ(DoubleAt(last, 312), 2000.0);
    EXPECT_EQ(DoubleAt(last, 320), 3000.0);
    // (1000 k + 2000 k 0.6489... + 3000 k 0.4042...) / 1e9 with k = 1e6.
    EXPECT_NEAR(DoubleAt(last, 344), 3.5106382978723405, 1e-12);
    EXPECT_STREQ(file.c_str() + 20, "earlier");
}

TEST_F(JobEndRecordTest, CalibrationJobIsRefusedAndThePreviousRecordStays) {
    jobtest::FakePrintJobWindow window;
    StartJob(window, "poster");
    const std::string before = HistoryFile();
    StartJob(window, "Calibration");
    TaskStatistics s;
    s.area = 9;
    s.print_length = 9000;
    EXPECT_FALSE(FinishPrintHistoryRecord(window, s));
    EXPECT_EQ(HistoryFile(), before);
}

}  // namespace
