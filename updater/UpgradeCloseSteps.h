#pragma once
// The close steps of the program before a software upgrade hands over to the update tool, as the
// operator's close runs them but without the question: the carriage parked, then every pending
// setting written to the boards (unless the link is lost). The process is not ended here.
class CQuenlo;

inline constexpr double kUpgradeDrainStallSeconds = 10.0;

// True when nothing stayed pending; false when the queue made no progress for the stall limit or
// the link was lost meanwhile (the settings left are logged).
bool RunUpgradeCloseSteps(CQuenlo& window, double stallSeconds = kUpgradeDrainStallSeconds);
