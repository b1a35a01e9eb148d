#pragma once
// A dialog template: what a dialog resource says about one dialog in one language (size and
// positions in dialog units, font, caption, styles, controls with their ids, kinds, texts and
// styles). Templates live as XML files in resources/dialogs/ (format: platform/ui/README.md);
// ParseDialogTemplate reads one file, LoadDialogTemplate (DialogResources.h) finds a built-in one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum class ControlKind {
  Static,
  PushButton,
  CheckBox,
  RadioButton,
  GroupBox,
  Edit,
  ComboBox,
  ListBox,
  ReportList,
  Progress,
  Slider,
  Spin,
  Tab,
  DatePicker,
  IpAddress,
};

// The template's element name of a kind ("Push", "Report", ...) and the Windows class the
// kind stands for ("Button", "SysListView32", ...).
const char* ControlKindName(ControlKind kind);
const char* ControlClassName(ControlKind kind);
std::optional<ControlKind> ControlKindFromName(std::string_view name);

enum class DialogLanguage { English, Chinese };

// 1033 is English; every other language id (2052, or 0 when none is set) is Chinese, as the
// program chooses its language.
DialogLanguage DialogLanguageFromId(uint16_t languageId);

// A rectangle in dialog units: position and size.
struct DluRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const DluRect&) const = default;
};

struct DialogFont {
  std::string face = "MS Shell Dlg";  // UTF-8; mapped to an installed font by platform/gfx
  int points = 8;
  int weight = 400;  // 700 is bold
};

struct ControlTemplate {
  int id = -1;  // -1 for controls that are never addressed (IDC_STATIC)
  ControlKind kind = ControlKind::Static;
  DluRect rect;
  std::u16string text;
  uint32_t style = 0;    // WS_CHILD | WS_VISIBLE | kind bits | named styles
  uint32_t exStyle = 0;
  std::vector<std::u16string> items;  // initial items of a combo or list box
};

struct DialogTemplate {
  int id = 0;
  DialogLanguage language = DialogLanguage::English;
  DluRect rect;  // x, y: position; width, height: the client area
  std::u16string caption;
  DialogFont font;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int menu = 0;  // menu resource id, 0 for none
  std::vector<ControlTemplate> controls;  // in z-order (the tab order)
};

struct DialogTemplateParse {
  std::vector<DialogTemplate> layouts;  // one per language; empty on failure
  std::string error;                    // why it failed
};

// Reads one template file: a <Dialog id="..."> with a <Layout> per language.
DialogTemplateParse ParseDialogTemplate(std::string_view xml);

// The style bits of a style text ("tabstop border 0x4"): names of the kind (or of a dialog
// when kind is empty) and hexadecimal numbers. False on an unknown name.
bool ParseControlStyle(std::string_view text, std::optional<ControlKind> kind, uint32_t& style,
                       uint32_t& exStyle, std::string& error);

}  // namespace platform::ui
