#pragma once
// Pages 2 (horizontal calibration) and 3 (colour calibration) of the calibration wizard.
#include "calibration/CalibrationPages.h"

void RegisterHorizontalCalibrationPages(CalibrationPageRegistry& registry);
