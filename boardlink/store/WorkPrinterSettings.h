#pragma once
// The main window's step after the work-printer range may have changed: the store's head groups,
// the list of ranges and the selected range, and the counts the main window copies from them.
#include <functional>

#include "platform/os/WideString.h"

class CParamStore;

// What the main window takes over.
struct MainWindowHeadCounts {
    int workHeadCount = 0;
    int groupCount = 1;
    unsigned headsPerGroup = 0;
    int printHeadCount = 0;  // heads that receive band frames
};

// countHeads: the head total of all boards (the store's head count over the board links); not
// called while the board link is lost, when the working head count stands in for it.
// This is the store's part only: the drawing canvas sits above the store, and its step (head
// count, channel names, 8C1G flag) is the overload of boardlink/records/CanvasPrinterSettings.h,
// which runs this one first. A main window with a canvas calls that one.
WString ApplyWorkPrinterSettings(CParamStore& store, bool linkLost, const std::function<int()>& countHeads,
                                 MainWindowHeadCounts& out);
