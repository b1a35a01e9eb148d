#pragma once
// The board error codes that the status monitor treats as fatal, from "fatal_error.txt" beside
// the program: integers separated by ',' (each read like atoi), in file order. A missing file,
// or one without a code, gives the built-in list 2, 3, 4, 6, 11, 12. Blank pieces (a trailing
// comma, a line end) are skipped rather than read as code 0.
#include <vector>

inline constexpr const char kFatalErrorFileName[] = "fatal_error.txt";

std::vector<int> DefaultFatalErrorCodes();
std::vector<int> ReadFatalErrorCodes();
