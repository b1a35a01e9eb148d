#pragma once
// Changed settings on their way to the boards: each changed parameter of "EEPROM设置" is packed
// into the parameter image and its bytes queued for board 0 ("recv" for every board); also the
// step calibration's nozzle numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "operations/settings/SettingsTargets.h"

class CParamStore;
class SettingsWriteBack;

// The parameter that applies to every board.
inline constexpr const char* kEveryBoardSetting = "recv";

// Queues the changed bytes of every name, in list order; 0.
int ApplyChangedSettings(const SettingsTargets& targets, const std::vector<std::string>& names, int boardCount);
// Packs one parameter into the message's raw image and queues its bytes for the board; -1 for a
// name the message does not have (nothing queued).
int ApplyChangedSetting(const SettingsTargets& targets, _Message* message, const std::string& name, int board);
// Packs one parameter into the caller's buffer (laid out like the message's raw image); -1 for a
// name the message does not have.
int EncodeParameterInto(Decode& codec, _Message* message, uint8_t* buffer, const std::string& name);

// Every step nozzle number to its pass height less 100, queued.
void ResetStepNozzleNumbers(const SettingsTargets& targets, CParamStore& store, SettingsWriteBack& writeBack);
// The reset, then the current step calibration pass's nozzle number to `value`, queued.
void SetStepFineTune(const SettingsTargets& targets, CParamStore& store, SettingsWriteBack& writeBack, int value);
