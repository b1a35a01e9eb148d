/*
 * Creates the Qt widget that stands for a kit control and later copies the control's state into
 * it. MakeKitWidget picks the widget by the control's type or class, and the signal handlers
 * connected here carry the operator's edits back to the model. UpdateKitWidget goes the other way
 * and picks its branch by the widget's type. The syncing flag of the context joins the two: while
 * it is set, change handlers ignore what the update itself caused.
 */
#include "platform/qt/KitWidgets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>

#include "platform/qt/KitControlWidget.h"
#include "platform/qt/KitLists.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiEdit.h"

namespace platform::qt {
namespace {

using platform::ui::UiControl;

// textChanged of a plain text edit also fires when the program sets the text, so its handler
// depends on the syncing check. textEdited of a line edit fires for the operator's edits alone.
QWidget* MakeEdit(KitContext& context, UiControl& control, QWidget* parent) {
  if (control.GetClass() == "RichEditUI") {
    auto* edit = new QPlainTextEdit(parent);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&context, edit] {
      if (context.Syncing()) return;
      if (UiControl* model = context.ControlOf(edit)) context.Input().Type(model, edit->toPlainText().toStdU16String());
    });
    return edit;
  }
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [&context, edit](const QString& text) {
    if (context.Syncing()) return;
    if (UiControl* model = context.ControlOf(edit)) context.Input().Type(model, text.toStdU16String());
  });
  QObject::connect(edit, &QLineEdit::returnPressed, edit, [&context, edit] {
    if (UiControl* model = context.ControlOf(edit)) context.Model().SendNotify(model, "return");
  });
  return edit;
}

QWidget* MakeSlider(KitContext& context, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  QObject::connect(slider, &QSlider::valueChanged, slider, [&context, slider](int value) {
    if (context.Syncing()) return;
    UiControl* model = context.ControlOf(slider);
    if (model == nullptr) return;
    // The new value is stored before the notification, so a handler of "valuechanged" that reads
    // the attribute finds the slider's present position.
    model->SetAttribute(u"value", platform::Utf8ToUtf16(std::to_string(value)));
    context.Model().SendNotify(model, "valuechanged");
  });
  return slider;
}

void UpdateLineEdit(QLineEdit& edit, const platform::ui::UiEdit& model) {
  const QString text = ToQString(model.GetText());
  // setText moves the cursor to the end and drops the selection and undo history, so an unchanged
  // text is left alone.
  if (edit.text() != text) edit.setText(text);
  edit.setReadOnly(model.GetAttribute(u"readonly") == u"true");
  edit.setEchoMode(model.GetAttribute(u"password") == u"true" ? QLineEdit::Password : QLineEdit::Normal);
  const int maxChars = AttributeInt(model, u"maxchar", 32767);
  if (edit.maxLength() != maxChars) edit.setMaxLength(maxChars);
  // The selection is applied when the model's changed, so the operator's own stays meanwhile.
  const QPoint selection(model.GetSelStart(), model.GetSelEnd());
  // The property remembers the last selection taken from the model. Start 2 and end 5 become
  // setSelection(2, 3), as Qt wants a length. An unset property reads as (0, 0), so a model that
  // starts with 0 and 0 causes no call.
  if (edit.property("zorvikSelection").toPoint() != selection) {
    edit.setProperty("zorvikSelection", selection);
    edit.setSelection(selection.x(), selection.y() - selection.x());
  }
}

}  // namespace

QWidget* MakeKitWidget(KitContext& context, KitInput& input, UiControl& control, QWidget* parent) {
  QWidget* widget = nullptr;
  // The branch taken here fixes the static_cast in UpdateKitWidget: a QComboBox must belong to a
  // UiCombo, a QTreeWidget to a UiList and a QLineEdit to a UiEdit. A new kind of control needs a
  // matching branch in both.
  if (dynamic_cast<platform::ui::UiCombo*>(&control) != nullptr) {
    widget = MakeKitCombo(context, parent);
  } else if (dynamic_cast<platform::ui::UiList*>(&control) != nullptr) {
    widget = MakeKitList(context, parent);
  } else if (dynamic_cast<platform::ui::UiEdit*>(&control) != nullptr) {
    widget = MakeEdit(context, control, parent);
  } else if (control.GetClass() == "ProgressUI") {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    widget = bar;
    widget->setFocusPolicy(Qt::NoFocus);
  } else if (control.GetClass() == "SliderUI") {
    widget = MakeSlider(context, parent);
  } else {
    widget = new KitControlWidget(context, parent);
    widget->setFocusPolicy(IsClickable(control) ? Qt::StrongFocus : Qt::ClickFocus);
    widget->setMouseTracking(IsCustomControl(control));  // custom controls follow the mouse
  }
  widget->setFont(context.Font());
  // The skin's name, so tools and tests can find the control as the layout names it.
  widget->setObjectName(ToQString(control.GetName()));
  BindWidget(*widget, control.GetId());
  input.Watch(*widget);
  return widget;
}

void UpdateKitWidget(KitContext& context, QWidget& widget, const UiControl& control) {
  if (widget.isEnabled() != control.IsEnabled()) widget.setEnabled(control.IsEnabled());
  const QString tip = ToQString(control.GetToolTip());
  if (widget.toolTip() != tip) widget.setToolTip(tip);
  // Painted controls have no text of their own: their shown text is their accessible name, so a
  // screen reader (or a test) reads what the operator sees.
  if (dynamic_cast<KitControlWidget*>(&widget) != nullptr) {
    const QString text = ToQString(control.GetText());
    if (widget.accessibleName() != text) widget.setAccessibleName(text);
  }
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    UpdateKitCombo(context, *combo, static_cast<const platform::ui::UiCombo&>(control));
  } else if (auto* list = qobject_cast<QTreeWidget*>(&widget)) {
    UpdateKitList(context, *list, static_cast<const platform::ui::UiList&>(control));
  } else if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
    // The former value is put back instead of false, so an update made inside a larger sync does
    // not end that sync's protection early.
    const bool was = context.Syncing();
    context.SetSyncing(true);
    UpdateLineEdit(*line, static_cast<const platform::ui::UiEdit&>(control));
    context.SetSyncing(was);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
    const QString text = ToQString(control.GetText());
    // setPlainText resets the cursor and the undo history, so it runs only when the texts differ.
    if (plain->toPlainText() != text) {
      const bool was = context.Syncing();
      context.SetSyncing(true);
      plain->setPlainText(text);
      context.SetSyncing(was);
    }
    plain->setReadOnly(control.GetAttribute(u"readonly") == u"true");
  } else if (auto* bar = qobject_cast<QProgressBar*>(&widget)) {
    // The range goes first because a progress bar ignores a value outside it.
    bar->setRange(AttributeInt(control, u"min", 0), AttributeInt(control, u"max", 100));
    bar->setValue(AttributeInt(control, u"value", 0));
  } else if (auto* slider = qobject_cast<QSlider*>(&widget)) {
    const bool was = context.Syncing();
    context.SetSyncing(true);
    // A slider clamps its value to the range, so the order matters: with max 200 and value 150,
    // setting the value first on a new slider (0 to 99) would leave it at 99.
    slider->setRange(AttributeInt(control, u"min", 0), AttributeInt(control, u"max", 100));
    slider->setValue(AttributeInt(control, u"value", 0));
    context.SetSyncing(was);
  } else {
    widget.update();
  }
}

}  // namespace platform::qt
