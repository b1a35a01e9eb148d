// The per-job settings dialog on the headless dialog model: what it shows of the job, the
// snapshot that follows the edits, the Length and Width handlers, and what OK and Cancel write.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "platform/os/TextCodec.h"
#include "settings/CPrintConfig.h"
#include "shell/MainDialogRequests.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;
using D = CPrintConfig;

// width x length mm at 254 dpi (10 dots a mm).
TaskInfo Job(double widthMm, double lengthMm)
{
    TaskInfo t;
    t.name = "job.prn";
    // 254 dpi is 10 dots a mm, so 500 mm gives 5000 dots. The cast cuts fractions, so sizes should
    // be multiples of 0.1 mm.
    t.header.width = uint32_t(widthMm * 10);
    t.header.height = uint32_t(lengthMm * 10);
    t.header.xDpi = 254;
    t.header.yDpi = 254;
    return t;
}

// Holds the two copies of a job that the dialog works on. Edits go to the snapshot at once, while
// the live job changes only on OK. Open copies the live job into the snapshot, so a test sets up
// the live job before Open and touches the snapshot only after it.
class PrintConfigDlg : public WizardTest {
protected:
    std::unique_ptr<D> Open(DialogLanguage language = DialogLanguage::English) {
        snapshot_ = live_;
        auto dlg = std::make_unique<D>(loop_);
        dlg->SetGroupCount(2);
        // The dialog gets pointers to both jobs, so a test can change the snapshot behind an open
        // dialog and see it react. Both must outlive the dialog.
        dlg->SetJob(&live_, &snapshot_, 1000);
        Bind(*dlg, language);
        dlg->ShowWindow(SW_SHOW);
        return dlg;
    }
    TaskInfo live_ = Job(500, 1000);
    TaskInfo snapshot_;
};

TEST_F(PrintConfigDlg, ShowsTheLiveJobAndKeepsTheAreaOffWithoutAreaPrint) {
    live_.copies_x = 2;
    live_.copies_y = 3;
    live_.space_x_mm = 1.25;
    live_.space_y_mm = 10;
    live_.feather = 7.5;
    auto dlg = Open();
    EXPECT_EQ(Text(*dlg, D::IDC_COPY_X), "2");
    EXPECT_EQ(Text(*dlg, D::IDC_COPY_Y), "3");
    EXPECT_EQ(Text(*dlg, D::IDC_SPACE_X), "1.25");
    EXPECT_EQ(Text(*dlg, D::IDC_FEATHER), "7.5");
    // 3 copies of 1000 mm with two 10 mm gaps; 2 copies of 500 mm with one 1.25 mm gap.
    EXPECT_DOUBLE_EQ(dlg->FieldValue(D::Length), 3.02);
    // 1001.25 mm would be 1.00125 m; the field holds 1.001, so the width is kept to three decimals
    // of a metre.
    EXPECT_NEAR(dlg->FieldValue(D::Width), 1.001, 1e-9);
    EXPECT_EQ(Text(*dlg, D::IDC_INK), "0.000000mL");  // no drop file
    for (int id : {int(D::IDC_SET_AREA), int(D::IDC_AREA_X), int(D::IDC_AREA_W)})
        EXPECT_FALSE(dlg->GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(mainDialog_.Count(request::kJobInfo), 0u);  // the opening writes change nothing

    DialogInput input(*dlg);
    ASSERT_TRUE(input.Click(D::IDC_AREA_PRINT));
    EXPECT_TRUE(dlg->GetDlgItem(D::IDC_AREA_X)->IsWindowEnabled());
    // The click reaches the snapshot at once, and the live job keeps its 0 until OK.
    EXPECT_EQ(snapshot_.area_print, 1);
    EXPECT_EQ(live_.area_print, 0);
}

TEST_F(PrintConfigDlg, PassListStartsAtTheSmallestPassAndSelectsTheJobsChoice) {
    live_.pass_setting = 2;
    auto dlg = Open();
    auto* pass = dlg->GetDlgItemAs<ComboBoxControl>(D::IDC_PASS);
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->GetCount(), 8);
    // The setting is a position in the list, not a number of passes: 2 selects the third entry,
    // which is the smallest pass plus two.
    EXPECT_EQ(pass->GetCurSel(), 2);
    EXPECT_EQ(pass->GetLBText(0), platform::Utf8ToUtf16(std::to_string(dlg->SmallestPass()) + " Pass"));
    EXPECT_EQ(pass->GetLBText(7), platform::Utf8ToUtf16(std::to_string(dlg->SmallestPass() + 7) + " Pass"));
}

TEST_F(PrintConfigDlg, EditsGoToTheSnapshotAndTheInfoPanelNotToTheJob) {
    auto dlg = Open();
    DialogInput input(*dlg);
    ASSERT_TRUE(input.EnterText(D::IDC_COPY_X, u"3"));
    EXPECT_EQ(snapshot_.copies_x, 3);
    EXPECT_EQ(live_.copies_x, 1);
    EXPECT_EQ(mainDialog_.Count(request::kJobInfo), 1u);
    // The width follows the copies directly: three times 500 mm is 1.5 m.
    EXPECT_NEAR(dlg->FieldValue(D::Width), 1.5, 1e-9);
    // Less than 0.1 away from the snapshot counts as unchanged.
    ASSERT_TRUE(input.EnterText(D::IDC_COPY_X, u"3.05"));
    EXPECT_EQ(snapshot_.copies_x, 3);
    // 3.05 differs from 3 by only 0.05, so neither the snapshot nor the info panel hears of it and
    // the count stays at one.
    EXPECT_EQ(mainDialog_.Count(request::kJobInfo), 1u);
    ASSERT_TRUE(input.Click(IDCANCEL));
    EXPECT_EQ(live_.copies_x, 1);
    EXPECT_FALSE(dlg->IsAccepted());
}

TEST_F(PrintConfigDlg, TypedLengthSetsCopiesAlongButTheDialogsOwnWritesDoNot) {
    auto dlg = Open();
    DialogInput input(*dlg);
    ASSERT_TRUE(input.EnterText(D::IDC_LENGTH, u"2"));
    // A little is added to the typed length before dividing: 2.0001 m over a 1 m image gives
    // 2.0001 copies. The field shows 2, but the snapshot keeps the longer value.
    EXPECT_NEAR(snapshot_.copies_y, 2.0001, 1e-12);
    EXPECT_EQ(Text(*dlg, D::IDC_COPY_Y), "2");
    EXPECT_EQ(mainDialog_.Count(request::kJobInfo), 1u);

    // Width written by the dialog (focus elsewhere): nothing moves.
    ASSERT_TRUE(input.Focus(D::IDC_COPY_X));
    // Focus is what tells typing from the dialog's own writes. Taken as typed, 4 m of 500 mm
    // images would set about eight copies.
    dlg->SetDlgItemText(D::IDC_WIDTH, u"4");
    EXPECT_EQ(snapshot_.copies_x, 1);
    EXPECT_EQ(mainDialog_.Count(request::kJobInfo), 1u);
    // Typed: two copies of 500 mm.
    ASSERT_TRUE(input.EnterText(D::IDC_WIDTH, u"1"));
    // The same small addition over half a metre: 1.0001 / 0.5 is 2.0002.
    EXPECT_NEAR(snapshot_.copies_x, 2.0002, 1e-12);
}

TEST_F(PrintConfigDlg, TypedLengthOfAnEmptyAreaLeavesTheCopies) {
    live_.area_print = 1;
    // With area print on, the length of one copy is the area's height. A height of 0 leaves
    // nothing to divide by, so the typed length must not reach the copies.
    live_.area_height_mm = 0;
    live_.area_width_mm = 100;
    auto dlg = Open();
    DialogInput input(*dlg);
    ASSERT_TRUE(input.EnterText(D::IDC_LENGTH, u"2"));
    EXPECT_EQ(snapshot_.copies_y, 1);
}

TEST_F(PrintConfigDlg, AreaAtTheImageEdgeStaysOnOpeningAndGoesToZeroOnOk) {
    live_.area_print = 1;
    live_.area_x_mm = 500;  // the image width
    live_.area_width_mm = 0;
    live_.area_y_mm = 1200;  // past the image
    live_.area_height_mm = 100;
    auto dlg = Open();
    EXPECT_EQ(Text(*dlg, D::IDC_AREA_X), "500");
    // 1200 lies past the 1000 mm image and is reset while opening, whereas 500 is exactly the
    // image width and is kept.
    EXPECT_EQ(Text(*dlg, D::IDC_AREA_Y), "0");
    EXPECT_EQ(Text(*dlg, D::IDC_AREA_H), "100");
    DialogInput input(*dlg);
    // OK is stricter than opening: a start at the very edge leaves no area to print, so 500
    // becomes 0 as well.
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_TRUE(dlg->IsAccepted());
    EXPECT_EQ(live_.area_x_mm, 0);
    EXPECT_EQ(live_.area_y_mm, 0);
    EXPECT_EQ(live_.area_height_mm, 100);
}

TEST_F(PrintConfigDlg, OkOnAnImageLongerThanTenMetresPrintsTheFullWidthEvenWithoutArea) {
    // 12000 mm is above the ten metre limit. The 100 and 50 below would be a valid area, so their
    // replacement by 0 and 500 comes from the length alone.
    live_ = Job(500, 12000);
    live_.area_x_mm = 100;
    live_.area_width_mm = 50;
    auto dlg = Open();
    DialogInput input(*dlg);
    ASSERT_TRUE(input.EnterText(D::IDC_COPY_Y, u"2"));
    ASSERT_TRUE(input.Click(IDOK));
    EXPECT_EQ(live_.area_print, 0);
    EXPECT_EQ(live_.area_x_mm, 0);
    EXPECT_EQ(live_.area_width_mm, 500);
    EXPECT_EQ(live_.copies_y, 2);
}

TEST_F(PrintConfigDlg, AreaPickedShowsTheSnapshotsAreaCutToTheImage) {
    live_.area_print = 1;
    live_.area_width_mm = 100;
    live_.area_height_mm = 100;
    auto dlg = Open(DialogLanguage::Chinese);
    // Plays the part of the area picker: it writes to the snapshot and then sends the message that
    // makes the dialog read the area again.
    snapshot_.area_x_mm = 450;
    snapshot_.area_width_mm = 100;
    dlg->SendMessage(D::kAreaPicked);
    EXPECT_EQ(Text(*dlg, D::IDC_AREA_X), "450");
    // From 450 mm only 50 mm remain of the 500 mm image, so the width of 100 is cut to 50.
    EXPECT_EQ(Text(*dlg, D::IDC_AREA_W), "50");
    EXPECT_EQ(live_.area_x_mm, 0);  // the job waits for OK
}

}  // namespace
}  // namespace wizard_test
