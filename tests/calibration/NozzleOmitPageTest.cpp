// Page 5 of the calibration wizard is the nozzle discard dialog for the model's heads, and the
// wizard's closing save reaches "NozzleDis.json".
#include <gtest/gtest.h>

#include "calibration/CalibrationPages.h"
#include "platform/ui/PlainUiLoop.h"
#include "settings/NozzleDiscardDlg.h"
#include "tests/common/ProgramFolderFixture.h"

namespace {

using NozzleOmitPage = ProgramFolderTest;

TEST_F(NozzleOmitPage, IsTheDiscardDialogAndItsCloseSaveReachesTheFile) {
    platform::ui::PlainUiLoop loop;
    CalibrationPageRegistry registry;
    RegisterCalibrationPages(registry);
    const CalibrationPageFactory factory = registry.Find(kCalibrationNozzleOmitPage);
    ASSERT_TRUE(factory);
    CalibrationPageContext context;
    context.loop = &loop;
    context.modelHeadCount = 2;
    CalibrationPage page = factory(context);
    auto* dialog = dynamic_cast<CNozzleDiscardDlg*>(page.dialog.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Flags().RowNames().size(), 16u);
    ASSERT_TRUE(dialog->Flags().Toggle("Y1-1", 3));
    ASSERT_TRUE(page.saveToJson);
    page.saveToJson();
    NozzleDiscardFlags reread(2);
    EXPECT_EQ(reread.GetRow("Y1-1")[2], 1);
    EXPECT_EQ(reread.GetDiscardTable().at(u"Y")[4], 1);  // nozzle 3 of row "-1"
}

}  // namespace
