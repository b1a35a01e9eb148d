/*
 * Registers a factory that wraps the dialog as a generic page and adds a save hook.
 */
#include "calibration/NozzleOmitPage.h"

#include "calibration/CalibrationPages.h"
#include "settings/NozzleDiscardDlg.h"

void RegisterNozzleOmitPage(CalibrationPageRegistry& registry)
{
    registry.Register(kCalibrationNozzleOmitPage, [](const CalibrationPageContext& context) {
        auto page = std::make_unique<CNozzleDiscardDlg>(*context.loop, context.modelHeadCount);
        // Taken before the move empties `page`; the hook may run only while the dialog lives.
        CNozzleDiscardDlg* dialog = page.get();
        CalibrationPage out = MakeCalibrationPage(std::move(page));
        out.saveToJson = [dialog] { dialog->SaveToJson(); };
        return out;
    });
}
