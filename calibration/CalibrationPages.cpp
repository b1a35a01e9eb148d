#include "calibration/CalibrationPages.h"

#include "calibration/CCalibrationConfigWnd.h"

void RegisterCalibrationPages(CalibrationPageRegistry& registry) {
    registry.Register(kCalibrationSettingsPage, [](const CalibrationPageContext& context) {
        auto page = std::make_unique<CCalibrationConfigWnd>(*context.loop, context.modelHeadCount);
        page->SetDataSocketMap(context.dataSocketMap);
        page->SetBoardHeadCounts(context.boardHeadCounts);
        CCalibrationConfigWnd* raw = page.get();
        CalibrationPage out = MakeCalibrationPage(std::move(page));
        out.refreshVoltages = [raw] { raw->RefreshVoltageRows(0); };
        return out;
    });
}
