#pragma once
// Names of the cleaning procedures from the folder clean_steps beside the program.

#include <string>
#include <vector>

// [Chinese names, English names] for heads heads in groups groups (groups >= 1): from
// clean_steps_name[_en]_<H>h_<H/G>g.txt, else clean_steps_name[_en].txt, else the built-in
// lists. An English list of another length than the Chinese one is replaced by the Chinese list.
std::vector<std::vector<std::string>> LoadCleanStepNames(int heads, int groups);
