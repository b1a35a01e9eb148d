/*
 * Parses skin XML with TinyXML and turns its elements into controls, depth first. BuildSkin
 * handles parse errors and a missing root, then BuildElement makes one control, applies its
 * attributes, and builds and attaches its children recursively. The first failure stops the build:
 * its message goes into the shared error string and null travels up through every level, so no
 * partial tree is returned.
 */
#include "platform/ui/SkinBuilder.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>

#include "platform/os/TextCodec.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiEdit.h"
#include "platform/ui/UiList.h"
#include "platform/ui/UiOption.h"

namespace platform::ui {
namespace {

// The lambda takes unsigned char because tolower is undefined for negative char values, such as
// bytes of UTF-8 text.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Built-in tags match by exact case, so "button" is not found here and goes on to the custom
// classes. The table maps tags to the class names of plain UiControls; kinds with their own C++
// type are made directly.
std::shared_ptr<UiControl> MakeBuiltIn(const std::string& tag) {
  static const std::map<std::string, std::string> kPlain = {
      {"Control", "ControlUI"},           {"Container", "ContainerUI"},
      {"VerticalLayout", "VerticalLayoutUI"}, {"HorizontalLayout", "HorizontalLayoutUI"},
      {"TabLayout", "TabLayoutUI"},       {"Label", "LabelUI"},
      {"Text", "TextUI"},                 {"Button", "ButtonUI"},
      {"Menu", "MenuUI"},                 {"MenuElement", "MenuElementUI"},
      {"ListLabelElement", "ListLabelElementUI"},
      {"ListHeader", "ListHeaderUI"},     {"Progress", "ProgressUI"},
      {"Slider", "SliderUI"},             {"Window", "WindowUI"},
  };
  if (tag == "Option") return std::make_shared<UiOption>("OptionUI");
  if (tag == "CheckBox") return std::make_shared<UiOption>("CheckBoxUI");
  if (tag == "ListHeaderItem") return std::make_shared<UiOption>("ListHeaderItemUI");
  if (tag == "Combo") return std::make_shared<UiCombo>();
  if (tag == "Edit") return std::make_shared<UiEdit>("EditUI");
  if (tag == "RichEdit") return std::make_shared<UiEdit>("RichEditUI");
  if (tag == "List") return std::make_shared<UiList>();
  auto it = kPlain.find(tag);
  return it == kPlain.end() ? nullptr : std::make_shared<UiControl>(it->second);
}

std::shared_ptr<UiControl> BuildElement(const TiXmlElement& element, const CustomControls* custom,
                                        std::string& error) {
  const std::string tag = element.ValueStr();
  std::shared_ptr<UiControl> control = MakeBuiltIn(tag);
  // Custom classes are asked second, so registering one under a built-in tag has no effect on that
  // tag.
  if (!control && custom != nullptr) control = custom->Create(tag);
  if (!control) {
    error = "unknown control class \"" + tag + "\" at line " + std::to_string(element.Row());
    return nullptr;
  }
  // Attributes are set before the children are built, so a control has its settings by the time
  // AddChild is called on it.
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    control->SetAttribute(Utf8ToUtf16(a->Name()), Utf8ToUtf16(a->Value()));
  }
  for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    auto built = BuildElement(*child, custom, error);
    // The nested call has already filled in error, naming the element that failed.
    if (!built) return nullptr;
    // The parent decides whether it takes the child; a refusal fails the whole build rather than
    // skipping the element.
    if (!control->AddChild(built)) {
      error = "\"" + child->ValueStr() + "\" cannot be placed in \"" + tag + "\" at line " +
              std::to_string(child->Row());
      return nullptr;
    }
  }
  return control;
}

}  // namespace

void CustomControls::Register(const std::string& className, Factory factory) {
  // Registering the same name again, in whatever case, replaces the earlier factory: "MyList" and
  // "mylist" share one entry.
  factories_[Lower(className)] = std::move(factory);
}

std::shared_ptr<UiControl> CustomControls::Create(const std::string& className) const {
  auto it = factories_.find(Lower(className));
  // A factory that returns null looks the same to BuildElement as an unregistered class and is
  // reported as an unknown control class.
  return it == factories_.end() ? nullptr : it->second();
}

SkinBuild BuildSkin(std::string_view xml, const CustomControls* custom) {
  SkinBuild result;
  TiXmlDocument document;
  const std::string text(xml);  // TinyXML wants a terminated buffer
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) {
    result.error = std::string("skin XML: ") + document.ErrorDesc() + " at line " +
                   std::to_string(document.ErrorRow());
    return result;
  }
  const TiXmlElement* rootElement = document.RootElement();
  if (rootElement == nullptr) {
    result.error = "skin XML: no root element";
    return result;
  }
  result.root = BuildElement(*rootElement, custom, result.error);
  return result;
}

}  // namespace platform::ui
