// The print-area picker on the headless kit model and the opener of the per-job settings: which
// jobs it opens, the picker's area reaching the dialog, and Cancel leaving the job and its list
// file as they were.
#include <gtest/gtest.h>

#include <memory>

#include "mainwindow/joblist/JobListFile.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "mainwindow/joblist/PreviewControl.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/UiInput.h"
#include "settings/CPrintAreaSelect.h"
#include "settings/CPrintConfig.h"
#include "settings/JobSettingsOpener.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;

// width x length mm at 254 dpi (10 dots a mm).
TaskInfo Job(const std::string& name, double widthMm, double lengthMm)
{
    TaskInfo t;
    t.name = name;
    // The casts cut any fraction of a dot. A 50.2 mm length comes to about 502 dots, so the header
    // holds slightly more than 50 mm and the title test can tell cutting from exact sizes.
    t.header.width = uint32_t(widthMm * 10);
    t.header.height = uint32_t(lengthMm * 10);
    t.header.xDpi = 254;
    t.header.yDpi = 254;
    return t;
}

class AreaPicker : public WizardTest {
protected:
    // The picker on a job, its preview 200 x 100 px over an image of that size.
    std::unique_ptr<CPrintAreaSelect> Make(const TaskInfo& job, bool english = true) {
        auto picker = std::make_unique<CPrintAreaSelect>(loop_, english);
        EXPECT_TRUE(picker->Create()) << picker->GetError();
        // EXPECT_TRUE records a failed Create but does not leave the helper, so a missing preview
        // has to be caught here before it is dereferenced.
        if (!picker->Preview())
            return picker;
        picker->Preview()->SetPos({0, 0, 200, 100});
        // The image is registered under the path derived from the job's name before SetTask hands
        // the job over, so that it is already there when the picker works on that job.
        picker->Window().AddImage(platform::Utf8ToUtf16(JobPreviewImagePath(job.name, 0)), UiImage{200, 100, nullptr});
        picker->SetTask(job);
        return picker;
    }
    static std::u16string Field(CPrintAreaSelect& p, const char16_t* name) {
        return p.Window().FindControl(name)->GetText();
    }
    // Plays one whole press, move and release on the preview. The release repeats the last move
    // position, so the end point is the one that counts.
    static void Drag(CPrintAreaSelect& p, int fromX, int fromY, int toX, int toY) {
        UiInput input(p.Window());
        input.Mouse(p.Preview(), UiEvent{UiEvent::Type::ButtonDown, fromX, fromY});
        input.Mouse(p.Preview(), UiEvent{UiEvent::Type::MouseMove, toX, toY});
        input.Mouse(p.Preview(), UiEvent{UiEvent::Type::ButtonUp, toX, toY});
    }
};

TEST_F(AreaPicker, TitleInWholeMillimetresInBothLanguages) {
    const TaskInfo job = Job("a.prn", 100.7, 50.2);
    auto en = Make(job, true);
    // Millimetres are cut, not rounded: 100.7 is shown as 100, where rounding would give 101.
    EXPECT_EQ(en->Window().FindControl(u"titlelabel")->GetText(), u"Print area selection 100mmX50mm");
    auto zh = Make(job, false);
    EXPECT_EQ(zh->Window().FindControl(u"titlelabel")->GetText(), u"打印区域选择 100mmX50mm");
}

TEST_F(AreaPicker, DragAndTypedTextUpdateTheSameRecordAndEachOther) {
    TaskInfo job = Job("a.prn", 100, 50);
    job.area_print = 1;
    job.area_x_mm = 20;
    job.area_y_mm = 10;
    job.area_width_mm = 40;
    job.area_height_mm = 20;
    auto p = Make(job);
    EXPECT_EQ(Field(*p, u"x"), u"20");
    p->Preview()->PaintForeImage();  // lays the rectangle out: 2 px a mm
    // The bottom-right corner pulled out by 35 x 25 px.
    Drag(*p, 115, 55, 150, 80);
    // Pending loop work runs before the checks, so an update that the drag leaves in the queue is
    // counted too.
    loop_.RunPending();
    // The corner ends at the pointer itself. At 2 px a mm, x 150 is 75 mm, less the left edge at
    // 20 gives a width of 55; y 80 is 40 mm, less the top at 10 gives a height of 30.
    EXPECT_DOUBLE_EQ(p->GetTask().area_width_mm, 55);
    EXPECT_EQ(Field(*p, u"w"), u"55");
    EXPECT_EQ(Field(*p, u"h"), u"30");

    UiInput input(p->Window());
    // Text that is no number counts as 0 and goes into the record at once, without Confirm.
    ASSERT_TRUE(input.Type(p->Window().FindControl(u"x"), u"abc"));
    EXPECT_EQ(p->GetTask().area_x_mm, 0);
    ASSERT_TRUE(input.Type(p->Window().FindControl(u"x"), u"30"));
    EXPECT_EQ(p->GetTask().area_x_mm, 30);
    // Typing changes the record, and painting lays the rectangle out again from it. GetRect is
    // therefore read only after a paint: 30 mm at 2 px a mm gives x1 = 60.
    p->Preview()->PaintForeImage();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    p->Preview()->GetRect(x1, y1, x2, y2);
    EXPECT_EQ(x1, 60);
    EXPECT_EQ(job.area_x_mm, 20);  // the caller's record is not the picker's
}

TEST_F(AreaPicker, AnImageLongerThanAHundredWidthsAlwaysTakesTheFullWidth) {
    // 1500 mm over 10 mm is 150 widths, past the limit of a hundred. The 4 mm offset and 3 mm
    // width are there to be overruled by 0 and the full 10 mm.
    TaskInfo job = Job("long.prn", 10, 1500);
    job.area_print = 1;
    job.area_x_mm = 4;
    job.area_width_mm = 3;
    job.area_height_mm = 100;
    auto p = Make(job);
    EXPECT_TRUE(p->IsLongImage());
    EXPECT_EQ(Field(*p, u"x"), u"0");
    EXPECT_EQ(Field(*p, u"w"), u"10");
    UiInput input(p->Window());
    // The edit takes the typed 5, but the picker puts both the record and the visible text back to
    // 0, so the field never disagrees with the area in use.
    ASSERT_TRUE(input.Type(p->Window().FindControl(u"x"), u"5"));
    EXPECT_EQ(p->GetTask().area_x_mm, 0);
    EXPECT_EQ(p->GetTask().area_width_mm, 10);
    EXPECT_EQ(Field(*p, u"x"), u"0");
}

TEST_F(AreaPicker, OnlyConfirmEndsWithTheArea) {
    const std::pair<const char16_t*, int> cases[] = {{u"confirm_btn", 1}, {u"cancel_btn", 0}, {u"closebtn", 0}};
    for (const auto& [button, result] : cases) {
        auto p = Make(Job("a.prn", 100, 50));
        CPrintAreaSelect* raw = p.get();
        // DoModal does not return until the picker ends, so the click is queued first and runs
        // inside the modal loop. The button gets a capture of its own because C++17 does not let a
        // lambda capture a structured binding by name.
        loop_.Post([raw, button = button] { UiInput(raw->Window()).Click(raw->Window().FindControl(button)); });
        EXPECT_EQ(p->DoModal(), result) << platform::Utf16ToUtf8(button);
        EXPECT_EQ(p->IsConfirmed(), result == 1);
    }
}

class JobSettings : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        // The area's x and y are not set here; the tests below expect them to be 0 in the job as
        // long as no edit has reached it.
        TaskInfo job = Job("job.prn", 500, 1000);
        job.area_print = 1;
        job.area_width_mm = 100;
        job.area_height_mm = 100;
        jobs_.Append(job);
        listPath_ = Exe("prn_files.txt");
    }
    JobSettingsOpener::Sources Sources() {
        JobSettingsOpener::Sources s;
        s.loop = &loop_;
        s.mainDialog = mainHandle_;
        s.language = DialogLanguage::English;
        s.codec = messages_->GetCodec();
        s.messages = messages_->GetMap();
        s.jobs = &jobs_;
        // The callbacks read the fixture's members when they are called, so a test can change
        // selected_ or printing_ after the opener has been built.
        s.selectedJob = [this] { return selected_; };
        s.selectedJobPrinting = [this] { return printing_; };
        s.groupCount = [] { return 2; };
        s.bigDropFactor = [] { return 1000.0; };
        // Counts the save and also really writes the file, so a test can check how often the list
        // was saved as well as what it then held.
        s.saveJobList = [this] {
            ++saves_;
            SaveJobList(jobs_, listPath_);
        };
        s.refreshSelectedJob = [this] { ++refreshes_; };
        s.showJobInfo = [this](const TaskInfo& job) { shown_.push_back(job); };
        s.simulationName = "Simulation print";
        return s;
    }
    // The main dialog's side of the requests the dialog sends.
    void Route(JobSettingsOpener& opener) {
        // The handler keeps a reference to the opener, so the opener has to live for as long as
        // the main dialog may still receive requests from the test.
        mainDialog_.onRequest = [&opener](uint32_t message, uintptr_t) {
            if (message == request::kPrintAreaSelect)
                opener.ShowPrintAreaSelect();
            if (message == request::kJobInfo)
                opener.ShowEditedJobInfo();
        };
    }
    // Types two fields of the open picker and clicks a button; a picker that is not there, or
    // input it refuses, ends the modal runs rather than hanging the test.
    void PickerInput(JobSettingsOpener& opener, const char16_t* f1, const char16_t* t1, const char16_t* f2,
                     const char16_t* t2, const char16_t* button) {
        CPrintAreaSelect* picker = opener.CurrentPicker();
        if (!picker) {
            ADD_FAILURE() << "no picker";
            loop_.Quit();
            return;
        }
        UiWindowModel& w = picker->Window();
        UiInput input(w);
        EXPECT_TRUE(input.Type(w.FindControl(f1), t1));
        EXPECT_TRUE(input.Type(w.FindControl(f2), t2));
        // A refused click would leave the picker's modal run waiting for good. Close(0) ends it
        // with the same result as Cancel.
        if (!input.Click(w.FindControl(button))) {
            ADD_FAILURE() << "click refused";
            picker->Close(0);
        }
    }
    std::string ReadList() const {
        std::string bytes;
        platform::ReadFile(listPath_, bytes);
        return bytes;
    }

    JobList jobs_;
    // Index of the selected job in jobs_; -1 means that nothing is selected.
    int selected_ = 0;
    bool printing_ = false;
    int saves_ = 0, refreshes_ = 0;
    std::vector<TaskInfo> shown_;
    std::string listPath_;
};

TEST_F(JobSettings, NotOpenedForThePrintingJobNoSelectionOrPatternJobs) {
    JobSettingsOpener opener(Sources());
    for (const char* name : {"", "Simulation print", "校准图案", "Analog printing", "Calibration", "RIP Print"})
        EXPECT_TRUE(opener.IsExcludedJobName(name)) << name;
    // The whole name has to match: a job file whose name merely begins with an excluded word can
    // still be opened.
    EXPECT_FALSE(opener.IsExcludedJobName("Calibration.prn"));

    // The causes are tried one at a time, each undone before the next, so every refusal has a
    // single reason: the name, then the printing state, then the missing selection.
    jobs_.GetTask(0)->name = "RIP Print";
    EXPECT_FALSE(opener.ShowJobSettingsDialog());
    jobs_.GetTask(0)->name = "job.prn";
    printing_ = true;
    EXPECT_FALSE(opener.ShowJobSettingsDialog());
    printing_ = false;
    selected_ = -1;
    EXPECT_FALSE(opener.ShowJobSettingsDialog());
    EXPECT_EQ(saves_, 0);
}

TEST_F(JobSettings, OkWritesTheJobThenTheListIsSavedAndTheRowRedrawn) {
    // Starts as completed so that the return to 0 after OK can be seen.
    jobs_.GetTask(0)->completed = 1;
    JobSettingsOpener opener(Sources());
    Route(opener);
    // Queued before the dialog opens because ShowJobSettingsDialog returns only after it has
    // closed. Current() is called inside the lambda, when there is a dialog to return.
    loop_.Post([&opener] {
        DialogInput input(*opener.Current());
        input.EnterText(CPrintConfig::IDC_COPY_X, u"3");
        input.Click(IDOK);
    });
    ASSERT_TRUE(opener.ShowJobSettingsDialog());
    EXPECT_EQ(jobs_.GetTask(0)->copies_x, 3);
    EXPECT_EQ(jobs_.GetTask(0)->completed, 0);
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(refreshes_, 1);
    ASSERT_EQ(shown_.size(), 1u);  // the edit reached the information panel as a copy
    EXPECT_EQ(shown_[0].copies_x, 3);
    EXPECT_NE(ReadList().find("job.prn"), std::string::npos);
}

TEST_F(JobSettings, PickedAreaReachesTheDialogAndCancelLeavesTheJobAndItsFile) {
    // Gives the file a known content to compare with later. This call bypasses the opener's
    // callback, so saves_ stays 0.
    SaveJobList(jobs_, listPath_);
    const std::string before = ReadList();
    JobSettingsOpener opener(Sources());
    Route(opener);
    std::string shownX;
    // In the dialog: "Set " opens the picker; in the picker an area is typed and confirmed.
    loop_.Post([&] {
        // The picker's input is queued before the click on the area button, since that click
        // returns only once the picker has closed. The line after it can therefore already read
        // the new x from the dialog.
        loop_.Post([&] { PickerInput(opener, u"x", u"450", u"w", u"100", u"confirm_btn"); });
        DialogInput(*opener.Current()).Click(CPrintConfig::IDC_SET_AREA);
        shownX = platform::Utf16ToUtf8(opener.Current()->GetDlgItemText(CPrintConfig::IDC_AREA_X));
        DialogInput(*opener.Current()).Click(IDCANCEL);
    });
    // True means that the dialog was shown, not that OK was pressed: this run ends with Cancel.
    ASSERT_TRUE(opener.ShowJobSettingsDialog());
    EXPECT_EQ(shownX, "450");
    ASSERT_NE(opener.Snapshot(), nullptr);
    // The snapshot is the edited copy and outlives the dialog. It keeps the picked 450 while the
    // job in the list still has 0.
    EXPECT_EQ(opener.Snapshot()->area_x_mm, 450);
    const TaskInfo& job = *jobs_.GetTask(0);
    EXPECT_EQ(job.area_x_mm, 0);
    EXPECT_EQ(job.area_width_mm, 100);
    // The list is saved once even after Cancel. As the job itself is unchanged, the bytes come out
    // the same as before.
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(ReadList(), before);
}

TEST_F(JobSettings, ACancelledPickerChangesNothing) {
    JobSettingsOpener opener(Sources());
    Route(opener);
    loop_.Post([&] {
        loop_.Post([&] { PickerInput(opener, u"y", u"300", u"h", u"20", u"cancel_btn"); });
        DialogInput(*opener.Current()).Click(CPrintConfig::IDC_SET_AREA);
        // The dialog is closed with OK on purpose: had the cancelled picker passed on its y of
        // 300, OK would now write it into the job.
        DialogInput(*opener.Current()).Click(IDOK);
    });
    ASSERT_TRUE(opener.ShowJobSettingsDialog());
    EXPECT_EQ(jobs_.GetTask(0)->area_y_mm, 0);
    EXPECT_EQ(opener.Snapshot()->area_y_mm, 0);
}

}  // namespace
}  // namespace wizard_test
