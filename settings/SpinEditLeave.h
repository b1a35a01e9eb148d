#pragma once
// Leaving a numeric edit of a settings page with a number outside its range puts the range's
// lower limit in its place; text that is no number stays for OK's input check to name.
#include <span>

class CNumEdit;

namespace settings {

void ReplaceOutOfRangeByMinimum(std::span<CNumEdit* const> edits);

}  // namespace settings
