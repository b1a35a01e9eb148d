#pragma once
// What the widgets of a kit window share: the model, the input to it, the images and the font.
// The widgets find their control by the id each of them carries (UI thread only).
#include <QFont>
#include <QWidget>

#include "platform/qt/KitImages.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiWindowModel.h"

namespace platform::qt {

class KitContext {
 public:
  KitContext(platform::ui::UiWindowModel& model, std::u16string skinFolder);

  platform::ui::UiWindowModel& Model() { return model_; }
  platform::ui::UiInput& Input() { return input_; }
  KitImages& Images() { return images_; }
  const QFont& Font() const { return font_; }
  // The top-level widget (window coordinates of raw mouse input are relative to it).
  QWidget* Window() const { return window_; }
  void SetWindow(QWidget* window) { window_ = window; }

  // True while the window brings its widgets in step: signals the widgets raise then are the
  // window's own doing, not input.
  bool Syncing() const { return syncing_; }
  void SetSyncing(bool syncing) { syncing_ = syncing; }

  // The control a widget stands for; null when it has left the window.
  platform::ui::UiControl* ControlOf(const QObject* widget) const;

 private:
  platform::ui::UiWindowModel& model_;
  platform::ui::UiInput input_;
  KitImages images_;
  QFont font_;
  QWidget* window_ = nullptr;
  bool syncing_ = false;
};

// Marks the widget as standing for the control.
void BindWidget(QWidget& widget, platform::ui::ControlId id);
platform::ui::ControlId BoundControl(const QObject* widget);

// Integers in attribute texts.
int AttributeInt(const platform::ui::UiControl& control, const std::u16string& name, int fallback = 0);
// An ARGB colour attribute ("#AARRGGBB", "0x..." or decimal); fallback when missing.
uint32_t AttributeColor(const platform::ui::UiControl& control, const std::u16string& name, uint32_t fallback);
QString ToQString(const std::u16string& text);

}  // namespace platform::qt
