/*
 * Fills the registry with one factory per page; a window is built only when its lambda runs. The
 * context's loop is dereferenced at that moment, so it must be non-null by then.
 */
#include "calibration/HorizontalCalibrationPages.h"

#include "calibration/CHorizontalCalibrationWnd.h"
#include "calibration/CHorizontalCalibrationWnd2.h"

void RegisterHorizontalCalibrationPages(CalibrationPageRegistry& registry) {
    registry.Register(kCalibrationHorizontalPage, [](const CalibrationPageContext& context) {
        return MakeCalibrationPage(std::make_unique<CHorizontalCalibrationWnd>(*context.loop, context.modelHeadCount));
    });
    registry.Register(kCalibrationColorPage, [](const CalibrationPageContext& context) {
        return MakeCalibrationPage(
            std::make_unique<CHorizontalCalibrationWnd2>(*context.loop, context.modelHeadCount, context.colorNames));
    });
}
