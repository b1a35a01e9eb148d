#pragma once
// The built-in dialog templates: the files of resources/dialogs/, embedded in the program
// (platform/ui/CMakeLists.txt). A file is named after its dialog id: "<id>.xml" or
// "<id>_<words>.xml", e.g. "dialogs/9000_all_controls.xml".
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"

namespace platform::ui {

// The layout of dialog `id` in the language. A dialog without a layout of that language gives
// its first layout (as resource loading falls back to another language). Nothing, with the
// reason in `error`, when there is no such dialog or its file does not parse.
std::optional<DialogTemplate> LoadDialogTemplate(int id, DialogLanguage language, std::string* error = nullptr);

// Every built-in dialog id, ascending.
std::vector<int> ListDialogTemplates();

// The faults of the built-in templates (a file that does not parse, a file name whose id differs
// from the content's, two files of one id); empty when all are sound. For the template lint test.
std::vector<std::string> CheckDialogTemplates();

}  // namespace platform::ui
