#pragma once
// A control of the UI kit model: name, class, text, tool tip, enabled and visible states,
// background colour, fixed size, free attributes and child controls. Controls of a window
// change only on its UI thread (each change holds the window's model lock); other threads read
// them only while holding that lock. A control that belongs to no window yet is free.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/ModelLock.h"

namespace platform::ui {

class UiWindowModel;

// A rectangle in window pixels (right and bottom exclusive).
struct UiRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const UiRect&) const = default;
};

// Mouse input as a control's own event handler sees it (custom controls override DoEvent).
struct UiEvent {
  enum class Type { ButtonDown, ButtonUp, MouseMove, DoubleClick, RightButtonDown } type;
  int x = 0;
  int y = 0;
};

using ControlId = uint64_t;  // unique in the process and never reused; 0 is none

class UiControl {
 public:
  explicit UiControl(std::string className);
  virtual ~UiControl();
  UiControl(const UiControl&) = delete;
  UiControl& operator=(const UiControl&) = delete;

  ControlId GetId() const { return id_; }
  const std::string& GetClass() const { return className_; }
  UiWindowModel* GetWindow() const { return window_; }
  UiControl* GetParent() const { return parent_; }

  std::u16string GetName() const;
  // Also updates the window's name table.
  void SetName(const std::u16string& name);
  virtual std::u16string GetText() const;
  virtual void SetText(const std::u16string& text);
  std::u16string GetToolTip() const;
  void SetToolTip(const std::u16string& text);
  bool IsEnabled() const;
  void SetEnabled(bool enabled);
  bool IsVisible() const;
  void SetVisible(bool visible);
  uint32_t GetBkColor() const;  // ARGB
  void SetBkColor(uint32_t argb);
  int GetFixedWidth() const;
  void SetFixedWidth(int width);
  int GetFixedHeight() const;
  void SetFixedHeight(int height);
  // Where the layout placed the control (set by the display backend or a test).
  UiRect GetPos() const;
  void SetPos(const UiRect& rect);
  // Asks the display to repaint the control.
  void Invalidate() const { Changed(); }
  // The control's own handling of mouse input (UiInput::Mouse); nothing by default.
  virtual void DoEvent(const UiEvent& event);

  // Known attributes (name, text, tooltip, enabled, visible, bkcolor, width, height, and the
  // kind's own) change their property; every attribute's text is also kept as given.
  virtual void SetAttribute(const std::u16string& name, const std::u16string& value);
  // The text last set for the attribute; empty when never set.
  std::u16string GetAttribute(const std::u16string& name) const;

  // Child controls in order.
  size_t GetChildCount() const;
  UiControl* GetChildAt(size_t index) const;
  int GetChildIndex(const UiControl* child) const;  // -1 when it is no child
  virtual bool AddChild(std::shared_ptr<UiControl> child);
  bool AddChildAt(std::shared_ptr<UiControl> child, size_t index);
  bool RemoveChild(const UiControl* child);
  void RemoveAllChildren();

 protected:
  // Checks the thread rule for a change and holds the model lock meanwhile (no lock for a
  // control outside a window).
  std::unique_lock<ModelLock> BeginChange(const char* what) const;
  // Checks the thread rule for a read from another thread.
  void CheckRead(const char* what) const;
  // Tells the window's observer that the control changed.
  void Changed() const;
  // Child list access for the kinds.
  const std::vector<std::shared_ptr<UiControl>>& Children() const { return children_; }
  bool InsertChild(std::shared_ptr<UiControl> child, size_t index);
  std::shared_ptr<UiControl> TakeChild(size_t index);

 private:
  friend class UiWindowModel;
  void Attach(UiWindowModel* window);
  void Detach();

  const ControlId id_;
  const std::string className_;
  UiWindowModel* window_ = nullptr;
  UiControl* parent_ = nullptr;
  std::u16string name_;
  std::u16string text_;
  std::u16string toolTip_;
  bool enabled_ = true;
  bool visible_ = true;
  uint32_t bkColor_ = 0;
  int fixedWidth_ = 0;
  int fixedHeight_ = 0;
  UiRect pos_;
  std::map<std::u16string, std::u16string> attributes_;
  std::vector<std::shared_ptr<UiControl>> children_;
};

// Parses "#AARRGGBB", "0xAARRGGBB" or a decimal number; 0 for anything else.
uint32_t ParseColor(const std::u16string& text);
bool ParseBool(const std::u16string& text);

}  // namespace platform::ui
