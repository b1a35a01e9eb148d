#pragma once
// The program's end of the UI-thread watch (platform/ui/UiWatch.h): every hold of the UI thread
// longer than the watch's limit becomes a line of the day log, and when the program ends the
// longest hold of the run is written there too.
#include <string>

#include "platform/ui/UiWatch.h"

// "UI thread held 312 ms: task ..." - the day log line of a hold.
std::string UiHoldLogText(const platform::ui::UiHold& hold);
// "UI thread longest hold 42 ms: task ..." - the line written when the program ends.
std::string LongestUiHoldLogText(const platform::ui::UiHold& hold);

// Installs the day log as the watch's sink and the end-of-run line. Once per process.
void InstallUiWatchLog();
