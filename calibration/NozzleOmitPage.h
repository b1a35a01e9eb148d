#pragma once
// Page 5 of the calibration wizard, "Nozzle Omit": the nozzle discard dialog for the model's
// heads, saved once more when the wizard closes.
class CalibrationPageRegistry;

void RegisterNozzleOmitPage(CalibrationPageRegistry& registry);
