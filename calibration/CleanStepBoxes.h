#pragma once
// The rows of check boxes the pump and output editors make inside their group box: five to a row,
// the group's width in five columns and its height in seven rows.
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace calibration {

void CreateStepBoxes(platform::ui::Dialog& dialog, int groupId, int firstId, const std::vector<std::string>& texts,
                     int width, int topInset);

}  // namespace calibration
