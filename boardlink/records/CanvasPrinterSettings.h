#pragma once
// What the drawing canvas takes over from the parameter store: the head count, channel names and
// 8C1G flag of the work-printer settings, and the alpha of calibration mark pixels.
#include <functional>

#include "boardlink/store/WorkPrinterSettings.h"
#include "platform/os/WideString.h"

class CDrawCanvas;
class CParamStore;

// The canvas step of the work-printer settings: the working head count, the store's channel names
// ("Y", "M", "C", "K" when the printer type gives none) and whether the type is 8C1G.
void ApplyCanvasPrinterSettings(CParamStore& store, CDrawCanvas& canvas);

// The main window's whole work-printer step: the store's part and the head counts it hands out
// (see WorkPrinterSettings.h), then the canvas step. Returns the work-printer text.
WString ApplyWorkPrinterSettings(CParamStore& store, bool linkLost, const std::function<int()>& countHeads,
                                 MainWindowHeadCounts& out, CDrawCanvas& canvas);

// Copies the calibration dot code of the settings into the canvas and returns it.
int RefreshCalibrationDotCode(CParamStore& store, CDrawCanvas& canvas);
