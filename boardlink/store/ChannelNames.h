#pragma once
// The printer-type table of "printerdef.txt" with the channel names of "sp.txt" put in: one rule
// for the parameter store and the pages that list the table, so both show the same entries.
#include <string>
#include <vector>

// Puts the n-th name in place of "SP<n>", n = 1, 2, ... in order, each in one left-to-right pass:
// a name that holds its own placeholder is not looked at again. Below four names the table
// stays as it is.
std::string PutInChannelNames(const std::string& table, const std::vector<std::string>& names);
// The names of the text of "sp.txt" ('$'-separated, up to the first LF) put into the table.
std::string PutInChannelNameText(const std::string& table, const std::string& spText);
