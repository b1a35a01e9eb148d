/*
 * Derives toolbar states and short texts from the machine state and resets the panel keys. The
 * functions are independent of each other and keep no state; changes go out through the enable
 * callback, the PanelKeys object or MachineState.
 */
#include "printjob/monitor/PrintTimeHelpers.h"

#include <algorithm>
#include <cstdio>

#include "boardlink/link/PanelKeys.h"
#include "boardlink/motion/MachineState.h"

void RefreshPrintToolbar(const MachineState& state, const EnableByName& enable)
{
    if (state.pauseRequest.load() != 0 || state.cancelRequest.load() != 0)
        return;
    const bool printing = state.printing.load() != 0;
    // A pattern job locks these controls only while it prints, but cleaning locks them on its own.
    const bool locked = (state.patternJob.load() != 0 && printing) || state.cleaningState.load() != 0;
    enable("trim_btn", !locked);
    enable("adjusted_two_way_btn", !locked);
    if (printing) {
        // The clean buttons are only ever enabled here, so disabling them again is up to other
        // code.
        if (state.paused.load() != 0) {
            enable("Toolbar_Clean", true);
            enable("Toolbar_Clean2", true);
        }
        enable("Toolbar_Pause", true);
    } else {
        enable("Toolbar_Pause", false);
    }
}

std::string FormatTrimText(double value)
{
    char text[64];
    // "%g" keeps six significant digits and drops trailing zeros: 0.50 becomes "0.5" and 1.2345678
    // becomes "1.23457".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void ResetLedDisplay(PanelKeys& keys, MachineState& state, std::initializer_list<PanelKey> keepReleases)
{
    for (PanelKey key : {PanelKey::up, PanelKey::down, PanelKey::left, PanelKey::right, PanelKey::printPause,
                         PanelKey::printCancel, PanelKey::confirm, PanelKey::cleanPrinters, PanelKey::orgin,
                         PanelKey::cut, PanelKey::menu}) {
        if (std::find(keepReleases.begin(), keepReleases.end(), key) != keepReleases.end())
            keys.ClearIfHeld(key);
        else
            keys.SetState(key, 0);
    }
    state.panelCancelConfirm = 0;
}

std::string CleaningStatusText(bool cleaning, bool english, const std::string& readyText)
{
    if (cleaning)
        return english ? "Clean" : "清洗";
    // readyText is ignored on an English interface.
    return english ? "Ready" : readyText;
}
