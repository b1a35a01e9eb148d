/*
 * Holds a control's properties and child tree. A typical setter calls BeginChange to check the
 * thread and take the window's lock, writes the field, lets the guard go and then calls Changed to
 * tell the window. Without a window there is neither lock nor notification, so a control can be
 * prepared before it is added. SetAttribute parses text and goes through the same setters, while
 * InsertChild and TakeChild set the parent link and attach or detach the whole subtree.
 */
#include "platform/ui/UiControl.h"

#include <atomic>
#include <cstdlib>

#include "platform/os/TextCodec.h"
#include "platform/ui/UiWindowModel.h"

namespace platform::ui {
namespace {

// Starts at 1 so that 0 can mean no control; atomic because controls may be created on several
// threads.
std::atomic<ControlId> g_nextId{1};

// Reads leading digits and ignores the rest: "120px" gives 120, "abc" gives 0.
int ParseInt(const std::u16string& text) { return std::atoi(Utf16ToUtf8(text).c_str()); }

}  // namespace

// "#FF336699" loses its prefix and is read in base 16 as 0xFF336699. Six digits leave the alpha
// byte 0, and hex digits without a prefix are read as decimal, so "FF0000" gives 0.
uint32_t ParseColor(const std::u16string& text) {
  std::string narrow = Utf16ToUtf8(text);
  int base = 10;
  if (!narrow.empty() && narrow[0] == '#') {
    narrow.erase(0, 1);
    base = 16;
  } else if (narrow.size() > 2 && narrow[0] == '0' && (narrow[1] == 'x' || narrow[1] == 'X')) {
    narrow.erase(0, 2);
    base = 16;
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(narrow.c_str(), &end, base);
  // The whole text must be a number: "12x" stops at the x and gives 0, as does a lone "#".
  if (narrow.empty() || end == nullptr || *end != '\0') return 0;
  return static_cast<uint32_t>(value);
}

// The comparison is exact, so "True" counts as false.
bool ParseBool(const std::u16string& text) { return text == u"true" || text == u"1"; }

UiControl::UiControl(std::string className) : id_(g_nextId++), className_(std::move(className)) {}

UiControl::~UiControl() = default;

std::unique_lock<ModelLock> UiControl::BeginChange(const char* what) const {
  // An empty unique_lock owns nothing. Callers must keep the result in a named variable, since a
  // discarded one would unlock at once.
  if (window_ == nullptr) return {};
  window_->CheckChange(what);
  return std::unique_lock<ModelLock>(window_->Lock());
}

void UiControl::CheckRead(const char* what) const {
  if (window_ != nullptr) window_->CheckRead(what);
}

void UiControl::Changed() const {
  if (window_ != nullptr) window_->NotifyChanged(this);
}

std::u16string UiControl::GetName() const {
  CheckRead("GetName");
  return name_;
}

void UiControl::SetName(const std::u16string& name) {
  auto guard = BeginChange("SetName");
  // Rename needs the old name to find the table entry, and runs under the guard so that name and
  // table change together.
  const std::u16string old = name_;
  name_ = name;
  if (window_ != nullptr) window_->Rename(this, old);
}

std::u16string UiControl::GetText() const {
  CheckRead("GetText");
  return text_;
}

void UiControl::SetText(const std::u16string& text) {
  {
    // The inner block ends this guard before Changed runs. A caller's own hold remains, so during
    // RunQueuedUiCommands the observer is still called under the lock.
    auto guard = BeginChange("SetText");
    text_ = text;
  }
  Changed();
}

std::u16string UiControl::GetToolTip() const {
  CheckRead("GetToolTip");
  return toolTip_;
}

void UiControl::SetToolTip(const std::u16string& text) {
  {
    auto guard = BeginChange("SetToolTip");
    toolTip_ = text;
  }
  Changed();
}

bool UiControl::IsEnabled() const {
  CheckRead("IsEnabled");
  return enabled_;
}

void UiControl::SetEnabled(bool enabled) {
  {
    auto guard = BeginChange("SetEnabled");
    enabled_ = enabled;
  }
  Changed();
}

bool UiControl::IsVisible() const {
  CheckRead("IsVisible");
  return visible_;
}

void UiControl::SetVisible(bool visible) {
  {
    auto guard = BeginChange("SetVisible");
    visible_ = visible;
  }
  Changed();
}

uint32_t UiControl::GetBkColor() const {
  CheckRead("GetBkColor");
  return bkColor_;
}

void UiControl::SetBkColor(uint32_t argb) {
  {
    auto guard = BeginChange("SetBkColor");
    bkColor_ = argb;
  }
  Changed();
}

int UiControl::GetFixedWidth() const {
  CheckRead("GetFixedWidth");
  return fixedWidth_;
}

void UiControl::SetFixedWidth(int width) {
  {
    auto guard = BeginChange("SetFixedWidth");
    fixedWidth_ = width;
  }
  Changed();
}

int UiControl::GetFixedHeight() const {
  CheckRead("GetFixedHeight");
  return fixedHeight_;
}

void UiControl::SetFixedHeight(int height) {
  {
    auto guard = BeginChange("SetFixedHeight");
    fixedHeight_ = height;
  }
  Changed();
}

UiRect UiControl::GetPos() const {
  CheckRead("GetPos");
  return pos_;
}

void UiControl::SetPos(const UiRect& rect) {
  {
    auto guard = BeginChange("SetPos");
    pos_ = rect;
  }
  Changed();
}

void UiControl::DoEvent(const UiEvent&) {}

void UiControl::SetAttribute(const std::u16string& name, const std::u16string& value) {
  {
    auto guard = BeginChange("SetAttribute");
    // The raw text is kept even if it does not parse: width "abc" sets the width to 0, yet
    // GetAttribute returns "abc". Direct setters such as SetText do not update this map.
    attributes_[name] = value;
  }
  // The setters lock again and report the change themselves, SetName through Rename; an unknown
  // name has no setter, hence the Changed in the last branch.
  if (name == u"name") {
    SetName(value);
  } else if (name == u"text") {
    SetText(value);
  } else if (name == u"tooltip") {
    SetToolTip(value);
  } else if (name == u"enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == u"visible") {
    SetVisible(ParseBool(value));
  } else if (name == u"bkcolor") {
    SetBkColor(ParseColor(value));
  } else if (name == u"width") {
    SetFixedWidth(ParseInt(value));
  } else if (name == u"height") {
    SetFixedHeight(ParseInt(value));
  } else {
    Changed();
  }
}

std::u16string UiControl::GetAttribute(const std::u16string& name) const {
  CheckRead("GetAttribute");
  auto it = attributes_.find(name);
  return it == attributes_.end() ? std::u16string() : it->second;
}

size_t UiControl::GetChildCount() const {
  CheckRead("GetChildCount");
  return children_.size();
}

UiControl* UiControl::GetChildAt(size_t index) const {
  CheckRead("GetChildAt");
  return index < children_.size() ? children_[index].get() : nullptr;
}

int UiControl::GetChildIndex(const UiControl* child) const {
  CheckRead("GetChildIndex");
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

bool UiControl::AddChild(std::shared_ptr<UiControl> child) {
  const size_t end = children_.size();
  return InsertChild(std::move(child), end);
}

bool UiControl::AddChildAt(std::shared_ptr<UiControl> child, size_t index) {
  return InsertChild(std::move(child), index);
}

bool UiControl::InsertChild(std::shared_ptr<UiControl> child, size_t index) {
  // A control has one parent at a time, so it must be removed from its old parent before it can be
  // added here.
  if (!child || child.get() == this || child->parent_ != nullptr) return false;
  {
    auto guard = BeginChange("AddChild");
    // An index past the end appends: with 3 children, 9 becomes 3.
    if (index > children_.size()) index = children_.size();
    child->parent_ = this;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    // Under a parent without a window the child stays free; Attach reaches it later, when the
    // parent itself is attached.
    if (window_ != nullptr) child->Attach(window_);
  }
  Changed();
  return true;
}

std::shared_ptr<UiControl> UiControl::TakeChild(size_t index) {
  std::shared_ptr<UiControl> child;
  {
    auto guard = BeginChange("RemoveChild");
    if (index >= children_.size()) return nullptr;
    // This copy keeps the child alive through the erase and passes it to the caller.
    child = children_[index];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->Detach();
    child->parent_ = nullptr;
  }
  Changed();
  return child;
}

bool UiControl::RemoveChild(const UiControl* child) {
  const int index = GetChildIndex(child);
  // The returned pointer is only tested, so a child that nobody else owns is destroyed here.
  return index >= 0 && TakeChild(static_cast<size_t>(index)) != nullptr;
}

void UiControl::RemoveAllChildren() {
  {
    auto guard = BeginChange("RemoveAllChildren");
    // Children may be owned elsewhere too, so each one's window and parent links are cleared
    // before the list lets go.
    for (auto& child : children_) {
      child->Detach();
      child->parent_ = nullptr;
    }
    children_.clear();
  }
  Changed();
}

void UiControl::Attach(UiWindowModel* window) {
  window_ = window;
  window->Register(this);
  for (auto& child : children_) child->Attach(window);
}

void UiControl::Detach() {
  for (auto& child : children_) child->Detach();
  // Unregister needs window_, so the pointer is cleared last.
  if (window_ != nullptr) window_->Unregister(this);
  window_ = nullptr;
}

}  // namespace platform::ui
