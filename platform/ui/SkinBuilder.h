#pragma once
// Builds a control tree from a skin layout (XML). Each element is a control whose tag names its
// kind (Button, Label, Text, Edit, RichEdit, Option, CheckBox, Combo, ListLabelElement, List, ListHeader,
// ListHeaderItem, Progress, Slider, Container, VerticalLayout, HorizontalLayout, TabLayout,
// Menu, MenuElement, Control); its attributes go through SetAttribute in document order. A root element "Window"
// holds the window's controls; its own attributes (size, caption, ...) are kept on the root.
// Tags that are no built-in kind are offered to the custom control classes, compared without
// regard to case; a tag that nobody knows fails the build.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UiControl.h"

namespace platform::ui {

class CustomControls {
 public:
  using Factory = std::function<std::shared_ptr<UiControl>()>;
  void Register(const std::string& className, Factory factory);
  // A new control of that class, or null when none is registered.
  std::shared_ptr<UiControl> Create(const std::string& className) const;

 private:
  std::map<std::string, Factory> factories_;  // by lower-case class name
};

struct SkinBuild {
  std::shared_ptr<UiControl> root;  // null on failure
  std::string error;                // why it failed
};

SkinBuild BuildSkin(std::string_view xml, const CustomControls* custom = nullptr);

}  // namespace platform::ui
