#pragma once
// Command line of the boardsim program.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/boardsim/BoardSimConfig.h"
#include "tools/boardsim/EepromSettings.h"
#include "tools/boardsim/FaultPlan.h"

struct BoardSimOptions {
    std::string adapter;       // interface to open (one end of a veth pair)
    std::string eepromImage;   // file seeded into the EEPROM from address 0
    std::string eepromOut;     // file the whole EEPROM is written to when the program ends
    std::vector<EepromSetting> eepromSettings;  // written over the seeded image
    std::string keyScript;     // panel keys to press (KeyScript::Parse)
    std::string keysFile;      // a key script played from the moment this file appears (TakeKeyScriptFile)
    std::string reportPath;    // what the board printed, rewritten every second and at the end
    double runSeconds = 0;     // 0: until terminated
    std::vector<std::pair<uint32_t, uint32_t>> reportEeprom;  // (address, count) ranges in the report
    uint32_t errorMarkOnSignal = 0;  // "ErrorMarkWord" bits raised for good on SIGHUP (0: none)
    BoardSimConfig config;
    FaultPlan faults;
};

// Parses the arguments after the program name; false with a message in `error` on a bad one.
bool ParseBoardSimOptions(const std::vector<std::string>& args, BoardSimOptions& out, std::string& error);
std::string BoardSimUsage();
