#pragma once
// Small operations the job routine and the pass loop use while a job runs: the toolbar's enabled
// state during printing, the trim field text, the panel key reset and the cleaning status text.
#include <functional>
#include <initializer_list>
#include <string>

struct MachineState;
class PanelKeys;
enum class PanelKey;

// Enables or disables a main-window control by name (posted to the UI thread).
using EnableByName = std::function<void(const std::string& name, bool enable)>;

// With a pause or cancel requested nothing changes. Else "trim_btn" and "adjusted_two_way_btn" are
// disabled while a pattern prints or cleaning runs; while printing "Toolbar_Pause" is enabled (and
// "Toolbar_Clean", "Toolbar_Clean2" when paused), else "Toolbar_Pause" is disabled.
void RefreshPrintToolbar(const MachineState& state, const EnableByName& enable);

// The trim field's text: the selected setting's value with "%g".
std::string FormatTrimText(double value);

// Drops every pending panel key press except the quality key's, and the panel's cancel question.
// The keys in `keepReleases` keep a release not yet acted on (only a held press is dropped).
void ResetLedDisplay(PanelKeys& keys, MachineState& state, std::initializer_list<PanelKey> keepReleases = {});

// The "statusled" text: "Clean" / "清洗" while cleaning; else "Ready" or `readyText` (string 193
// in the thread's language) on a Chinese interface.
std::string CleaningStatusText(bool cleaning, bool english, const std::string& readyText);
