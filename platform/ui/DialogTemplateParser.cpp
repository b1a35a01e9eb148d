// Reads the XML template files of resources/dialogs/ (TinyXML). Strict: an unknown element,
// attribute or style name, a missing size or a doubled control id fails the whole file, so a
// typo shows in the template lint test instead of as a control that quietly looks wrong.
#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <set>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"

namespace platform::ui {
namespace {

std::string At(const TiXmlElement& element) { return " at line " + std::to_string(element.Row()); }

// Accepts a decimal number only if it fills the whole text, so "12px" fails because strtol stops
// at the "p". The value is written only on success, which lets callers preset a default.
bool ParseInt(const char* text, int& value) {
  if (text == nullptr || *text == '\0') return false;
  // strtol reports overflow through errno but does not clear it on success, so a stale error would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // The explicit range check matters where long is 64 bits wide: 3000000000 parses without an
  // error there but does not fit an int.
  if (errno != 0 || end == nullptr || *end != '\0' || parsed < -2147483647L - 1 || parsed > 2147483647L) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Reads an integer attribute; a missing one keeps the default unless it is required.
bool IntAttribute(const TiXmlElement& element, const char* name, int& value, bool required, std::string& error) {
  const char* text = element.Attribute(name);
  if (text == nullptr) {
    if (required) error = std::string("<") + element.Value() + "> needs " + name + At(element);
    return !required;
  }
  if (!ParseInt(text, value)) {
    error = std::string("<") + element.Value() + "> " + name + "=\"" + text + "\" is no number" + At(element);
    return false;
  }
  return true;
}

// Compares names only; values are checked by whoever reads the attribute. Stops at the first
// unknown name, so error describes one attribute.
bool CheckAttributes(const TiXmlElement& element, const std::set<std::string>& known, std::string& error) {
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    if (known.count(a->Name()) == 0) {
      error = std::string("<") + element.Value() + "> has an unknown attribute " + a->Name() + At(element);
      return false;
    }
  }
  return true;
}

// Requires all four attributes. Position may be negative and a size may be 0 here, while
// ParseLayout demands a positive size for the dialog itself.
bool ParseRect(const TiXmlElement& element, DluRect& rect, std::string& error) {
  if (!IntAttribute(element, "x", rect.x, true, error) || !IntAttribute(element, "y", rect.y, true, error) ||
      !IntAttribute(element, "w", rect.width, true, error) || !IntAttribute(element, "h", rect.height, true, error)) {
    return false;
  }
  if (rect.width < 0 || rect.height < 0) {
    error = std::string("<") + element.Value() + "> has a negative size" + At(element);
    return false;
  }
  return true;
}

std::u16string TextAttribute(const TiXmlElement& element, const char* name) {
  const char* text = element.Attribute(name);
  return text == nullptr ? std::u16string() : Utf8ToUtf16(text);
}

// Fills control from one element. The kind is settled first, because it decides whether an id is
// needed, which style bits apply and whether <Item> children are allowed. On false, control may be
// partly filled and the caller drops it.
bool ParseControl(const TiXmlElement& element, ControlTemplate& control, std::string& error) {
  const std::optional<ControlKind> kind = ControlKindFromName(element.ValueStr());
  if (!kind) {
    error = "unknown control <" + element.ValueStr() + ">" + At(element);
    return false;
  }
  control.kind = *kind;
  if (!CheckAttributes(element, {"id", "x", "y", "w", "h", "text", "style"}, error)) return false;
  // A label or group box without an id keeps the preset -1, which ParseLayout leaves out of its
  // duplicate check.
  const bool mayLackId = *kind == ControlKind::Static || *kind == ControlKind::GroupBox;
  if (!IntAttribute(element, "id", control.id, !mayLackId, error) || !ParseRect(element, control.rect, error)) {
    return false;
  }
  if (control.id < -1 || control.id > 0xFFFF) {
    error = "control id " + std::to_string(control.id) + " is out of range" + At(element);
    return false;
  }
  control.text = TextAttribute(element, "text");

  // The kind's own bits and the child and visible bits go in before the style attribute is read,
  // since ParseControlStyle works on control.style in place. A control without that attribute
  // keeps just these bits.
  switch (*kind) {
    case ControlKind::PushButton: control.style = BS_PUSHBUTTON; break;
    case ControlKind::CheckBox: control.style = BS_AUTOCHECKBOX; break;
    case ControlKind::RadioButton: control.style = BS_AUTORADIOBUTTON; break;
    case ControlKind::GroupBox: control.style = BS_GROUPBOX; break;
    case ControlKind::ComboBox: control.style = CBS_DROPDOWN; break;
    case ControlKind::ReportList: control.style = LVS_REPORT; break;
    default: control.style = 0; break;
  }
  control.style |= WS_CHILD | WS_VISIBLE;
  // Style errors come back without a position, so they are collected apart and the element's line
  // is added afterwards.
  std::string styleError;
  if (const char* style = element.Attribute("style");
      style != nullptr && !ParseControlStyle(style, kind, control.style, control.exStyle, styleError)) {
    error = styleError + At(element);
    return false;
  }

  for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const bool takesItems = *kind == ControlKind::ComboBox || *kind == ControlKind::ListBox;
    if (child->ValueStr() != "Item" || !takesItems) {
      error = "<" + child->ValueStr() + "> cannot be placed in <" + element.ValueStr() + ">" + At(*child);
      return false;
    }
    // GetText gives null for an empty <Item/>; it still adds an empty entry, so the items after it
    // keep their indices.
    const char* text = child->GetText();
    control.items.push_back(text == nullptr ? std::u16string() : Utf8ToUtf16(text));
  }
  return true;
}

// Splits lang at spaces and appends the languages in the order written. "en zh" yields "en" from
// positions 0 to 2, then skips the blank and yields "zh" from 3 to 5. A repeated word passes here
// and is caught by ParseDialogTemplate.
bool ParseLanguages(const TiXmlElement& layout, std::vector<DialogLanguage>& languages, std::string& error) {
  const char* text = layout.Attribute("lang");
  if (text == nullptr) {
    error = "<Layout> needs lang" + At(layout);
    return false;
  }
  const std::string list(text);
  size_t pos = 0;
  while (pos < list.size()) {
    while (pos < list.size() && list[pos] == ' ') ++pos;
    size_t end = list.find(' ', pos);
    if (end == std::string::npos) end = list.size();
    const std::string word = list.substr(pos, end - pos);
    pos = end;
    // Trailing blanks leave an empty last word; pos has then reached the end, so the loop
    // finishes.
    if (word.empty()) continue;
    if (word == "en") {
      languages.push_back(DialogLanguage::English);
    } else if (word == "zh") {
      languages.push_back(DialogLanguage::Chinese);
    } else {
      error = "unknown language \"" + word + "\"" + At(layout);
      return false;
    }
  }
  // Reached when lang is empty or holds only spaces.
  if (languages.empty()) {
    error = "<Layout> names no language" + At(layout);
    return false;
  }
  return true;
}

// Reads everything of a layout except its language: "lang" is in the accepted names only because
// ParseLanguages reads it from the same element. Attributes that may be missing keep the defaults
// of DialogTemplate, such as position 0, 0 and 8 points.
bool ParseLayout(const TiXmlElement& element, int dialogId, DialogTemplate& layout, std::string& error) {
  if (!CheckAttributes(element, {"lang", "x", "y", "w", "h", "caption", "font", "points", "weight", "style", "menu"},
                       error)) {
    return false;
  }
  layout.id = dialogId;
  if (!IntAttribute(element, "x", layout.rect.x, false, error) ||
      !IntAttribute(element, "y", layout.rect.y, false, error) ||
      !IntAttribute(element, "w", layout.rect.width, true, error) ||
      !IntAttribute(element, "h", layout.rect.height, true, error) ||
      !IntAttribute(element, "points", layout.font.points, false, error) ||
      !IntAttribute(element, "weight", layout.font.weight, false, error) ||
      !IntAttribute(element, "menu", layout.menu, false, error)) {
    return false;
  }
  if (layout.rect.width <= 0 || layout.rect.height <= 0 || layout.font.points <= 0) {
    error = "<Layout> needs a positive size and font size" + At(element);
    return false;
  }
  if (const char* face = element.Attribute("font")) layout.font.face = face;
  layout.caption = TextAttribute(element, "caption");
  std::string styleError;
  // Passing no kind makes ParseControlStyle look the names up as dialog styles.
  if (const char* style = element.Attribute("style");
      style != nullptr && !ParseControlStyle(style, std::nullopt, layout.style, layout.exStyle, styleError)) {
    error = styleError + At(element);
    return false;
  }

  // The set lives for one layout, so the English and the Chinese layout can use the same control
  // ids.
  std::set<int> ids;
  for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    ControlTemplate control;
    if (!ParseControl(*child, control, error)) return false;
    // The test for -1 comes first, so unaddressed controls never enter the set and can occur many
    // times.
    if (control.id != -1 && !ids.insert(control.id).second) {
      error = "control id " + std::to_string(control.id) + " is used twice" + At(*child);
      return false;
    }
    // Document order becomes the z-order and tab order, so moving an element in the XML changes
    // keyboard navigation.
    layout.controls.push_back(std::move(control));
  }
  return true;
}

}  // namespace

// Stops at the first error. Layouts are gathered in a local vector and moved into the result at
// the very end, so a failure in the second layout does not hand back the first one.
DialogTemplateParse ParseDialogTemplate(std::string_view xml) {
  DialogTemplateParse result;
  TiXmlDocument document;
  const std::string text(xml);  // TinyXML wants a terminated buffer
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) {
    result.error = std::string("dialog XML: ") + document.ErrorDesc() + " at line " + std::to_string(document.ErrorRow());
    return result;
  }
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || root->ValueStr() != "Dialog") {
    result.error = "dialog XML: the root element must be <Dialog>";
    return result;
  }
  int id = 0;
  if (!CheckAttributes(*root, {"id"}, result.error) || !IntAttribute(*root, "id", id, true, result.error)) return result;
  // Valid ids run from 1 to 65535; unlike a control, a dialog has no -1 for "unaddressed".
  if (id <= 0 || id > 0xFFFF) {
    result.error = "dialog id " + std::to_string(id) + " is out of range";
    return result;
  }

  std::vector<DialogTemplate> layouts;
  std::set<DialogLanguage> seen;
  for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    if (element->ValueStr() != "Layout") {
      result.error = "<" + element->ValueStr() + "> cannot be placed in <Dialog>" + At(*element);
      return result;
    }
    std::vector<DialogLanguage> languages;
    DialogTemplate layout;
    if (!ParseLanguages(*element, languages, result.error) || !ParseLayout(*element, id, layout, result.error)) {
      return result;
    }
    // A layout with lang="en zh" is stored twice, as copies that differ only in language, so a
    // lookup by language needs no special case for shared layouts.
    for (DialogLanguage language : languages) {
      // seen spans the whole file, so it catches both "en en" in one layout and "en" in two
      // layouts.
      if (!seen.insert(language).second) {
        result.error = "a language has two layouts" + At(*element);
        return result;
      }
      layout.language = language;
      layouts.push_back(layout);
    }
  }
  if (layouts.empty()) {
    result.error = "dialog " + std::to_string(id) + " has no layout";
    return result;
  }
  result.layouts = std::move(layouts);
  return result;
}

}  // namespace platform::ui
