#pragma once
// The board adapter setting: "board_adapter.txt" beside the program names the network adapters
// (interface names, separated by commas, blanks or line breaks) on which boards are searched.
// Without the file, or when it names nothing valid, every wired adapter is searched.
#include <string>
#include <vector>

inline constexpr const char kBoardAdapterFile[] = "board_adapter.txt";

// True for a plausible interface name: 1..15 characters of letters, digits and "_.-:@".
bool IsValidAdapterName(const std::string& name);

// The valid names of a setting text, in order, without repeats.
std::vector<std::string> ParseBoardAdapterSetting(const std::string& text);

// Reads the setting file beside the program.
std::vector<std::string> ReadBoardAdapterSetting();
