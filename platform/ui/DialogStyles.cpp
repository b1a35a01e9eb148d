// Kind names and the style names of the template format.
#include <cstdlib>
#include <map>

#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"

namespace platform::ui {
namespace {

// Links a control kind to its name in templates and its window class. Several kinds share the
// class "Button", so a class name alone does not tell the kind.
struct KindInfo {
  ControlKind kind;
  const char* name;
  const char* className;
};

// The three lookups further down search this table. A kind without a row here would get "" as its
// name and class, and its template name would not be recognised.
constexpr KindInfo kKinds[] = {
    {ControlKind::Static, "Static", "Static"},
    {ControlKind::PushButton, "Push", "Button"},
    {ControlKind::CheckBox, "Check", "Button"},
    {ControlKind::RadioButton, "Radio", "Button"},
    {ControlKind::GroupBox, "Group", "Button"},
    {ControlKind::Edit, "Edit", "Edit"},
    {ControlKind::ComboBox, "Combo", "ComboBox"},
    {ControlKind::ListBox, "ListBox", "ListBox"},
    {ControlKind::ReportList, "Report", "SysListView32"},
    {ControlKind::Progress, "Progress", "msctls_progress32"},
    {ControlKind::Slider, "Slider", "msctls_trackbar32"},
    {ControlKind::Spin, "Spin", "msctls_updown32"},
    {ControlKind::Tab, "Tab", "SysTabControl32"},
    {ControlKind::DatePicker, "DatePicker", "SysDateTimePick32"},
    {ControlKind::IpAddress, "IpAddress", "SysIPAddress32"},
};

// A style name: the bits it sets, the bits it clears first (a type field), whether they are
// extended style bits.
struct StyleName {
  uint32_t bits;
  // Stays 0 for independent flags, which are simply added. A field that holds one value out of
  // several, such as the type under BS_TYPEMASK, has to be emptied first, because two values or-ed
  // together can form a third.
  uint32_t clear = 0;
  bool ex = false;
};
using StyleTable = std::map<std::string, StyleName, std::less<>>;

// Names open to every control kind. "hidden" sets no bit and only clears WS_VISIBLE, so it has an
// effect only when the style passed in already has that bit.
const StyleTable& CommonControlStyles() {
  static const StyleTable table = {
      {"hidden", {0, WS_VISIBLE}},      {"disabled", {WS_DISABLED}},
      {"group", {WS_GROUP}},            {"tabstop", {WS_TABSTOP}},
      {"border", {WS_BORDER}},          {"vscroll", {WS_VSCROLL}},
      {"hscroll", {WS_HSCROLL}},        {"clientedge", {WS_EX_CLIENTEDGE, 0, true}},
      {"staticedge", {WS_EX_STATICEDGE, 0, true}},
  };
  return table;
}

// The dialog's own names, kept apart because a word can mean something else on a control: "center"
// is DS_CENTER here but SS_CENTER on a static.
const StyleTable& DialogStyles() {
  static const StyleTable table = {
      {"popup", {WS_POPUP}},         {"child", {WS_CHILD}},
      {"visible", {WS_VISIBLE}},     {"disabled", {WS_DISABLED}},
      {"caption", {WS_CAPTION}},     {"border", {WS_BORDER}},
      {"sysmenu", {WS_SYSMENU}},     {"thickframe", {WS_THICKFRAME}},
      {"minimizebox", {WS_MINIMIZEBOX}}, {"maximizebox", {WS_MAXIMIZEBOX}},
      {"modalframe", {DS_MODALFRAME}}, {"center", {DS_CENTER}},
      {"control", {DS_CONTROL}},
  };
  return table;
}

// The tables are built on the first call and then stay unchanged, which lets FindStyle hand out
// pointers into them.
const StyleTable& KindStyles(ControlKind kind) {
  static const std::map<ControlKind, StyleTable> tables = {
      {ControlKind::Static,
       {{"center", {SS_CENTER, SS_TYPEMASK}},
        {"right", {SS_RIGHT, SS_TYPEMASK}},
        {"icon", {SS_ICON, SS_TYPEMASK}},
        {"bitmap", {SS_BITMAP, SS_TYPEMASK}},
        {"notify", {SS_NOTIFY}},
        {"centerimage", {SS_CENTERIMAGE}},
        {"sunken", {SS_SUNKEN}}}},
      {ControlKind::PushButton,
       {{"default", {BS_DEFPUSHBUTTON, BS_TYPEMASK}},
        {"ownerdraw", {BS_OWNERDRAW, BS_TYPEMASK}},
        {"multiline", {BS_MULTILINE}}}},
      {ControlKind::CheckBox,
       {{"3state", {BS_AUTO3STATE, BS_TYPEMASK}},
        {"pushlike", {BS_PUSHLIKE}},
        {"lefttext", {BS_LEFTTEXT}},
        {"multiline", {BS_MULTILINE}}}},
      {ControlKind::RadioButton,
       {{"pushlike", {BS_PUSHLIKE}}, {"lefttext", {BS_LEFTTEXT}}, {"multiline", {BS_MULTILINE}}}},
      {ControlKind::GroupBox, {}},
      {ControlKind::Edit,
       {{"center", {ES_CENTER}},
        {"right", {ES_RIGHT}},
        {"multiline", {ES_MULTILINE}},
        {"password", {ES_PASSWORD}},
        {"autovscroll", {ES_AUTOVSCROLL}},
        {"autohscroll", {ES_AUTOHSCROLL}},
        {"readonly", {ES_READONLY}},
        {"wantreturn", {ES_WANTRETURN}},
        {"number", {ES_NUMBER}}}},
      {ControlKind::ComboBox,
       {{"simple", {CBS_SIMPLE, CBS_TYPEMASK}},
        {"dropdown", {CBS_DROPDOWN, CBS_TYPEMASK}},
        {"dropdownlist", {CBS_DROPDOWNLIST, CBS_TYPEMASK}},
        {"ownerdraw", {CBS_OWNERDRAWFIXED}},
        {"autohscroll", {CBS_AUTOHSCROLL}},
        {"sort", {CBS_SORT}},
        {"hasstrings", {CBS_HASSTRINGS}}}},
      {ControlKind::ListBox,
       {{"notify", {LBS_NOTIFY}},
        {"sort", {LBS_SORT}},
        {"multiplesel", {LBS_MULTIPLESEL}},
        {"extendedsel", {LBS_EXTENDEDSEL}},
        {"ownerdraw", {LBS_OWNERDRAWFIXED}},
        {"hasstrings", {LBS_HASSTRINGS}},
        {"nointegralheight", {LBS_NOINTEGRALHEIGHT}}}},
      {ControlKind::ReportList,
       {{"singlesel", {LVS_SINGLESEL}},
        {"showselalways", {LVS_SHOWSELALWAYS}},
        {"ownerdraw", {LVS_OWNERDRAWFIXED}},
        {"noheader", {LVS_NOCOLUMNHEADER}},
        {"nosortheader", {LVS_NOSORTHEADER}}}},
      {ControlKind::Progress, {{"smooth", {PBS_SMOOTH}}, {"vertical", {PBS_VERTICAL}}}},
      {ControlKind::Slider,
       {{"autoticks", {TBS_AUTOTICKS}}, {"vertical", {TBS_VERT}}, {"both", {TBS_BOTH}}, {"noticks", {TBS_NOTICKS}}}},
      {ControlKind::Spin,
       {{"wrap", {UDS_WRAP}},
        {"setbuddyint", {UDS_SETBUDDYINT}},
        {"alignright", {UDS_ALIGNRIGHT}},
        {"alignleft", {UDS_ALIGNLEFT}},
        {"autobuddy", {UDS_AUTOBUDDY}},
        {"arrowkeys", {UDS_ARROWKEYS}},
        {"horz", {UDS_HORZ}},
        {"nothousands", {UDS_NOTHOUSANDS}}}},
      {ControlKind::Tab,
       {{"bottom", {TCS_BOTTOM}},
        {"right", {TCS_RIGHT}},
        {"vertical", {TCS_VERTICAL}},
        {"buttons", {TCS_BUTTONS}},
        {"multiline", {TCS_MULTILINE}},
        {"fixedwidth", {TCS_FIXEDWIDTH}},
        {"ownerdraw", {TCS_OWNERDRAWFIXED}}}},
      {ControlKind::DatePicker,
       {{"updown", {DTS_UPDOWN}},
        {"shownone", {DTS_SHOWNONE}},
        {"longdate", {DTS_LONGDATEFORMAT}},
        {"time", {DTS_TIMEFORMAT}},
        {"rightalign", {DTS_RIGHTALIGN}}}},
      {ControlKind::IpAddress, {}},
  };
  // at() throws std::out_of_range for a kind without an entry. That is why kinds with no names of
  // their own, GroupBox and IpAddress, still have an empty table, and a new kind needs one too.
  return tables.at(kind);
}

// Without a kind the word is looked up as a dialog style only. With one, the kind's own table
// comes before the common one, so a name present in both would take the kind's meaning. The result
// points into a static table; null means the name is unknown.
const StyleName* FindStyle(std::string_view name, std::optional<ControlKind> kind) {
  if (!kind) {
    auto it = DialogStyles().find(name);
    return it == DialogStyles().end() ? nullptr : &it->second;
  }
  const StyleTable& own = KindStyles(*kind);
  if (auto it = own.find(name); it != own.end()) return &it->second;
  auto it = CommonControlStyles().find(name);
  return it == CommonControlStyles().end() ? nullptr : &it->second;
}

}  // namespace

const char* ControlKindName(ControlKind kind) {
  for (const KindInfo& info : kKinds) {
    if (info.kind == kind) return info.name;
  }
  return "";
}

const char* ControlClassName(ControlKind kind) {
  for (const KindInfo& info : kKinds) {
    if (info.kind == kind) return info.className;
  }
  return "";
}

// Matches the template name exactly, including case: "Push" is found, while "push" and the class
// name "Button" give nothing.
std::optional<ControlKind> ControlKindFromName(std::string_view name) {
  for (const KindInfo& info : kKinds) {
    if (name == info.name) return info.kind;
  }
  return std::nullopt;
}

// Only 1033 selects English; every other id, 0 included, gives Chinese.
DialogLanguage DialogLanguageFromId(uint16_t languageId) {
  return languageId == 1033 ? DialogLanguage::English : DialogLanguage::Chinese;
}

// Applies the words from left to right on top of the bits the caller passes in, so earlier bits
// survive unless a word clears them. Empty text succeeds and changes nothing. On failure the words
// before the bad one have already changed style and exStyle.
bool ParseControlStyle(std::string_view text, std::optional<ControlKind> kind, uint32_t& style,
                       uint32_t& exStyle, std::string& error) {
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '|')) ++pos;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '|') ++end;
    // Reached when only separators were left, as after the bar in "group | ".
    if (end == pos) break;
    const std::string word(text.substr(pos, end - pos));
    pos = end;
    // A bare "0x" is too short for a number, so it goes on to the name lookup and is reported as
    // an unknown style.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      char* stop = nullptr;
      const unsigned long bits = std::strtoul(word.c_str() + 2, &stop, 16);
      // The digits must run to the end of the word, so "0x10g" is refused. The comparison matters
      // where unsigned long has 64 bits: 0x1FFFFFFFF would otherwise lose its top bit in the cast.
      if (stop == nullptr || *stop != '\0' || bits > 0xFFFFFFFFul) {
        error = "bad style number \"" + word + "\"";
        return false;
      }
      // A number is only added: it clears no type field and never reaches exStyle.
      style |= static_cast<uint32_t>(bits);
      continue;
    }
    const StyleName* found = FindStyle(word, kind);
    if (found == nullptr) {
      error = "unknown style \"" + word + "\"" + (kind ? std::string(" for ") + ControlKindName(*kind) : std::string());
      return false;
    }
    uint32_t& target = found->ex ? exStyle : style;
    // Clearing first lets the last word win. For a static, "center right" sets SS_CENTER (1), then
    // empties the type field and sets SS_RIGHT (2); without the clearing, 1 | 2 would be 3, which
    // is SS_ICON.
    target = (target & ~found->clear) | found->bits;
  }
  return true;
}

}  // namespace platform::ui
