/*
 * Enters this folder's page factories in the registry: the step, mechanical and settings pages
 * here, the nozzle-omit page through its own function. No dialog is built at this point. A factory
 * builds one when it is called, and takes the loop and head values from the context it is given
 * then, so context.loop must be set.
 */
#include "calibration/CalibrationPages.h"

#include "calibration/CCalibrationConfigWnd.h"
#include "calibration/CMechanicalCalibrationWnd.h"
#include "calibration/CStepCalibrationWnd.h"
#include "calibration/NozzleOmitPage.h"

void RegisterCalibrationPages(CalibrationPageRegistry& registry) {
    registry.Register(kCalibrationStepPage, [](const CalibrationPageContext& context) {
        return MakeCalibrationPage(std::make_unique<CStepCalibrationWnd>(*context.loop));
    });
    registry.Register(kCalibrationMechanicalPage, [](const CalibrationPageContext& context) {
        return MakeCalibrationPage(
            std::make_unique<CMechanicalCalibrationWnd>(*context.loop, context.modelHeadCount, context.bandHeight));
    });
    registry.Register(kCalibrationSettingsPage, [](const CalibrationPageContext& context) {
        auto page = std::make_unique<CCalibrationConfigWnd>(*context.loop, context.modelHeadCount);
        page->SetDataSocketMap(context.dataSocketMap);
        page->SetBoardHeadCounts(context.boardHeadCounts);
        // Taken before the move, which leaves page empty. The hook does not own the dialog, so it
        // may be called only while out.dialog lives.
        CCalibrationConfigWnd* raw = page.get();
        CalibrationPage out = MakeCalibrationPage(std::move(page));
        out.refreshVoltages = [raw] { raw->RefreshVoltageRows(0); };
        return out;
    });
    RegisterNozzleOmitPage(registry);
}
