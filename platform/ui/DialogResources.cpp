/*
 * Finds dialog templates among the embedded resources by the number that starts the file name, and
 * parses a file when it is first asked for. The index from id to names is built once; loading and
 * checking both take names from it to ParseFile, which keeps every result, failures included.
 * Loading then picks a layout by language, while the check walks all files and collects their
 * faults.
 */
#include "platform/ui/DialogResources.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/res/Resources.h"

namespace platform::ui {
namespace {

constexpr const char* kFolder = "dialogs/";

// The dialog id a resource name gives ("dialogs/902_about.xml" -> 902), or 0.
int IdOfResource(const std::string& name) {
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) return 0;
  const std::string base = name.substr(std::string(kFolder).size());
  size_t digits = 0;
  while (digits < base.size() && std::isdigit(static_cast<unsigned char>(base[digits]))) ++digits;
  // Five digits at most keep std::stoi in range. "9000_all_controls.xml" gives 9000, while
  // "12ab.xml" gives 0 because a '.' or '_' must follow the digits.
  if (digits == 0 || digits > 5 || (base[digits] != '.' && base[digits] != '_')) return 0;
  return std::stoi(base.substr(0, digits));
}

struct Index {
  std::map<int, std::vector<std::string>> files;  // id -> resource names
};

const Index& TheIndex() {
  // A function-local static is initialised once, even when several threads call first, and is only
  // read afterwards.
  static const Index index = [] {
    Index built;
    for (const std::string& name : platform::res::ListResources(kFolder)) {
      const int id = IdOfResource(name);
      if (id != 0) built.files[id].push_back(name);
    }
    return built;
  }();
  return index;
}

struct Parsed {
  DialogTemplateParse parse;
};

// Parses a file once; later loads share the result.
std::shared_ptr<const Parsed> ParseFile(const std::string& name, int id) {
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<const Parsed>> cache;
  // Held while parsing too, so a second thread asking for the same file waits and gets the
  // finished result.
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  auto parsed = std::make_shared<Parsed>();
  const auto text = platform::res::LoadResourceText(name);
  if (!text) {
    parsed->parse.error = name + ": cannot be read";
  } else {
    parsed->parse = ParseDialogTemplate(*text);
    if (!parsed->parse.error.empty()) {
      parsed->parse.error = name + ": " + parsed->parse.error;
    } else if (parsed->parse.layouts.front().id != id) {
      parsed->parse.error = name + ": holds dialog " + std::to_string(parsed->parse.layouts.front().id);
      // LoadDialogTemplate judges failure by empty layouts, not by the error text, so they must
      // go. A file named for 902 that holds 903 is thus refused with "holds dialog 903".
      parsed->parse.layouts.clear();
    }
  }
  cache[name] = parsed;
  return parsed;
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

std::optional<DialogTemplate> LoadDialogTemplate(int id, DialogLanguage language, std::string* error) {
  const Index& index = TheIndex();
  auto it = index.files.find(id);
  if (it == index.files.end()) {
    SetError(error, "no dialog template " + std::to_string(id));
    return std::nullopt;
  }
  if (it->second.size() > 1) {
    SetError(error, "dialog template " + std::to_string(id) + " is given by more than one file");
    return std::nullopt;
  }
  const auto parsed = ParseFile(it->second.front(), id);
  if (parsed->parse.layouts.empty()) {
    SetError(error, parsed->parse.error);
    return std::nullopt;
  }
  for (const DialogTemplate& layout : parsed->parse.layouts) {
    if (layout.language == language) return layout;
  }
  return parsed->parse.layouts.front();
}

std::vector<int> ListDialogTemplates() {
  std::vector<int> ids;
  for (const auto& entry : TheIndex().files) ids.push_back(entry.first);
  return ids;
}

std::vector<std::string> CheckDialogTemplates() {
  std::vector<std::string> faults;
  // Names that give id 0 never enter the index, so the loop over the index below cannot report
  // them.
  for (const std::string& name : platform::res::ListResources(kFolder)) {
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && IdOfResource(name) == 0) {
      faults.push_back(name + ": the file name does not start with the dialog id");
    }
  }
  for (const auto& [id, names] : TheIndex().files) {
    if (names.size() > 1) faults.push_back("dialog " + std::to_string(id) + " is given by more than one file");
    for (const std::string& name : names) {
      const auto parsed = ParseFile(name, id);
      if (!parsed->parse.error.empty()) faults.push_back(parsed->parse.error);
    }
  }
  return faults;
}

}  // namespace platform::ui
