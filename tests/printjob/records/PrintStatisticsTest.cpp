// The printer's lifetime totals on board 0's messages and the per-pass progress update: the
// running history record with its periodic in-place save, the speed and the job's texts.
#include "printjob/records/PrintStatistics.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/printjob/support/FakePrintJobWindow.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "history/HistoryPaths.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/history/PythonReader.h"

namespace {

// Every test starts with its own message set, job window and progress object, so totals, record
// and texts begin afresh. Totals are read back through the codec, job texts from texts_.
class PrintStatisticsTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        messages_ = std::make_unique<MessageSet>();
        codec_ = messages_->GetCodec();
        // The codec and both message pointers come from messages_, so the set has to stay alive
        // for as long as a test uses them.
        info_ = messages_->GetMessage("板卡信息");
        settings_ = messages_->GetMessage("EEPROM设置");
        window_ = std::make_unique<jobtest::FakePrintJobWindow>();
        // Keeps only the last text per control. A control with no entry in texts_ was therefore
        // not written since the map was last cleared, which the empty() and count() checks rely
        // on.
        progress_ = std::make_unique<PrintProgress>(
            *window_, [this](const std::string& control, const std::string& text) { texts_[control] = text; });
        // The job's start appends its record, as the print-job thread does.
        window_->record.SetJobName("poster");
        window_->record.cancelMark = 'N';
        // The periodic save writes over the job's record, so one has to be in the file before the
        // first progress step.
        window_->GetPrintHistory().AddRecord(window_->record, true, kPrintHistoryFileName);
    }
    // A job of 1000 mm, 2 x 3 copies, selected in the job list with its file.
    static PrintProgressView View() {
        // Expected values follow from these numbers: 1000 mm is 1.00 m, 2 x 3 is 6 copies, and a
        // job clock of 7200 s is 2 hours in the record.
        PrintProgressView v;
        v.printedArea = 1.5;
        v.jobClockSeconds = 7200;
        v.passWidthM = 1.6;
        v.statistics.print_length = 1000;
        v.statistics.copies_y = 2;
        v.statistics.copies_x = 3;
        v.statistics.file_path = "/jobs/poster.prn";
        v.haveSelection = v.selectionIsCurrent = v.selectionHasFile = true;
        v.english = true;
        return v;
    }
    double Info(const char* key) { return codec_->getParmentValue(info_, key); }

    std::unique_ptr<MessageSet> messages_;
    Decode* codec_ = nullptr;
    _Message* info_ = nullptr;
    _Message* settings_ = nullptr;
    std::unique_ptr<jobtest::FakePrintJobWindow> window_;
    std::unique_ptr<PrintProgress> progress_;
    std::map<std::string, std::string> texts_;
};

// 0.5 - 0.7 leaves -0.2. The second call finds the value already below zero and subtracts nothing,
// while the lifetime length still grows to 0.7 + 0.3 = 1.0.
TEST_F(PrintStatisticsTest, TotalsAddUpAndTheRemainingPaperStopsBelowZero) {
    codec_->setValue(settings_, "m_Remaining_paper_length", 0.5);
    AddPrintLength(*codec_, info_, settings_, 0.7);
    EXPECT_NEAR(codec_->getParmentValue(settings_, "m_Remaining_paper_length"), -0.2, 1e-9);
    AddPrintLength(*codec_, info_, settings_, 0.3);
    EXPECT_NEAR(codec_->getParmentValue(settings_, "m_Remaining_paper_length"), -0.2, 1e-9);
    EXPECT_DOUBLE_EQ(Info("m_print_length"), 1.0);

    AddPrintArea(*codec_, info_, 2.25);
    AddPrintArea(*codec_, info_, 0);
    AddPrintTime(*codec_, info_, 90);
    AddPrintTime(*codec_, info_, 30);
    EXPECT_DOUBLE_EQ(Info("m_print_area"), 2.25);
    EXPECT_DOUBLE_EQ(Info("m_print_time"), 120);
}

// Only the controls listed in expected are compared. A control never written reads as an empty
// string through texts_[control], so "" holds for a blank text and for one left alone.
TEST_F(PrintStatisticsTest, TheJobTextsOfAProgressStep) {
    struct Case {
        const char* name;
        int done, total;
        double elapsed;
        bool hasFile, english, selectionIsCurrent;
        std::map<std::string, std::string> expected;
    };
    // First case: 3725.9 s for 1 of 4 passes leaves 3 x 3725.9 = 11177.7 s, shown as 03:06:17. The
    // fraction is dropped only after multiplying; 3 x 3725 would end in :15. A quarter of 6 copies
    // is 1.50, and a quarter of 1 m is 0.25.
    const Case cases[] = {
        {"3725.9 s", 1, 4, 3725.9, true, true, true,
         {{"print_time", "01:02:05"}, {"remaine_time", "03:06:17"}, {"print_count", "1.50/6.00"},
          {"print_length", "0.25/1.00m"}}},
        {"last pass", 8, 8, 600, true, false, true,
         {{"print_time", "00:10:00"}, {"remaine_time", "00:00:00"}, {"print_length", "1.00/1.00米"}}},
        {"no file", 1, 2, 10, false, true, true, {{"print_count", "0/1"}}},
        {"another job selected", 1, 2, 10, true, true, false, {{"print_time", ""}, {"print_count", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The progress object and the record carry on from case to case; only the texts are reset,
        // so the count of print_speed below speaks for this step alone.
        texts_.clear();
        PrintProgressView view = View();
        view.selectionHasFile = c.hasFile;
        view.english = c.english;
        view.selectionIsCurrent = c.selectionIsCurrent;
        progress_->UpdatePrintProgress(c.done, c.total, c.elapsed, view);
        for (const auto& [control, text] : c.expected) EXPECT_EQ(texts_[control], text) << control;
        EXPECT_EQ(texts_.count("print_speed"), 1u);  // the speed is shown whichever job is selected
    }
}

// Fractions of a second are cut off, not rounded: 3725.9 gives :05. Infinity and negative values
// both give zeros.
TEST(ClockText, WholeSecondsAndValuesThatAreNoTime) {
    EXPECT_EQ(FormatClockText(3725.9), "01:02:05");
    EXPECT_EQ(FormatClockText(0), "00:00:00");
    EXPECT_EQ(FormatClockText(1.0 / 0.0), "00:00:00");  // remaining time after a pass numbered 0
    EXPECT_EQ(FormatClockText(-5), "00:00:00");
}

// With a printed area of 0 the step ends before any effect: even the speed text is missing, and
// the record's length stays 0 where half of 1 m would otherwise be stored.
TEST_F(PrintStatisticsTest, NothingPrintedYetChangesNothing) {
    PrintProgressView view = View();
    view.printedArea = 0;
    progress_->UpdatePrintProgress(1, 2, 10, view);
    EXPECT_TRUE(texts_.empty());
    EXPECT_EQ(double(window_->record.length), 0.0);
}

// 1.5 m² in 1800 s is 3 m² per hour; divided by the pass width of 1.6 m that is 1.875 m, shown as
// 1.88. The time is the elapsed argument, not the view's 7200 s job clock.
TEST_F(PrintStatisticsTest, SpeedInSquareMetresAndMetresPerHour) {
    progress_->UpdatePrintProgress(1, 2, 1800, View());
    EXPECT_DOUBLE_EQ(progress_->GetAreaSpeed(), 3.0);
    EXPECT_EQ(texts_["print_speed"], "3.00m²(1.88m)/h");
}

TEST_F(PrintStatisticsTest, TheRunningRecordIsSavedInPlaceEveryThirtyCentimetres) {
    const std::string file = GetHistoryFilePath(kPrintHistoryFileName);
    uint64_t drops[3] = {1000, 2000, 3000};
    // The baseline is started before the drops are added, so all of them count towards this job.
    window_->ink.StartBaseline();
    window_->ink.AddDrops(2, drops);
    window_->bigCountPerLitre = 1e6;
    window_->record.length = 0.31;

    progress_->UpdatePrintProgress(37, 100, 60, View());  // L = 370 mm: t = 3 = u, no save
    // The file is read by a separate Python reader. An area of 0 instead of the view's 1.5 shows
    // that the appended record was not rewritten, although the length in memory has moved on to
    // 0.37.
    Json::Value read = ReadWithPython("print", file, Exe("scratch.json"));
    ASSERT_EQ(read["records"].size(), 1u);
    EXPECT_EQ(read["records"][0]["area"].asDouble(), 0.0);
    EXPECT_NEAR(double(window_->record.length), 0.37, 1e-12);

    // The first step left 0.37 here; setting 0.31 again makes both steps start from the same
    // length, so only the pass number differs.
    window_->record.length = 0.31;
    progress_->UpdatePrintProgress(43, 100, 60, View());  // L = 430 mm: t = 3, u = 4, saved
    EXPECT_NEAR(double(window_->record.length), 0.43, 1e-12);
    read = ReadWithPython("print", file, Exe("scratch.json"));
    ASSERT_EQ(read["records"].size(), 1u);  // written over the job's record, not appended
    const Json::Value& r = read["records"][0];
    EXPECT_EQ(r["jobName"]["text"].asString(), "poster");
    EXPECT_EQ(r["cancelMark"].asString(), "N");
    EXPECT_DOUBLE_EQ(r["length"].asDouble(), 0.31);  // the length the previous step stored
    EXPECT_DOUBLE_EQ(r["area"].asDouble(), 1.5);
    EXPECT_DOUBLE_EQ(r["hours"].asDouble(), 2.0);
    EXPECT_DOUBLE_EQ(r["bigDrops"].asDouble(), 1000);
    EXPECT_DOUBLE_EQ(r["middleDrops"].asDouble(), 2000);
    EXPECT_DOUBLE_EQ(r["smallDrops"].asDouble(), 3000);
    // 6 x 0.37 = 2.22, where this step's own fraction would give 6 x 0.43 = 2.58. The 0.37 is kept
    // from the first call, since the record's length was set back to 0.31.
    EXPECT_DOUBLE_EQ(r["copiesDone"].asDouble(), 6 * 0.37);  // copies of the previous step's fraction
    EXPECT_NEAR(r["inkMl"].asDouble(), 3.5106382978723405, 1e-12);
}

}  // namespace
