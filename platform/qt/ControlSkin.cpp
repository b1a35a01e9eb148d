/*
 * Gives widgets the program's look through event filters instead of subclasses. SkinHook, on the
 * application, marks a widget at Create and at Polish picks its procedure and runs Apply, which
 * sets font, colours, sizes and item delegates once. For the classes that need it, Apply also puts
 * a SkinPainter on the widget, which answers its paint events from then on. What was decided is
 * kept in dynamic properties of the widget, so the order matters: the suppress flag counts at
 * creation, the exclusion of a window at the first Polish.
 */
#include "platform/qt/ControlSkin.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRegion>
#include <QTextEdit>
#include <QTreeView>

#include "platform/ui/DpiScale.h"
#include "platform/qt/DialogControlLook.h"
#include "platform/qt/SkinLook.h"
#include "platform/qt/SkinPainting.h"
#include "platform/ui/ControlSkinFlag.h"

namespace platform::qt {
namespace {

constexpr char kMadeSkinned[] = "zorvikMadeSkinned";  // decided when the widget was made
constexpr char kApplied[] = "zorvikSkinProc";
// Read from the top-level window, so setting it there covers the widgets inside.
constexpr char kExcluded[] = "zorvikNoSkin";

// Searches nested layouts too. An item may be a widget, a spacer or a layout; item->layout() is
// null for the first two, which ends the recursion at the null check.
bool LayoutHolds(const QLayout* layout, const QWidget* widget) {
  if (layout == nullptr) return false;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) return true;
    if (LayoutHolds(item->layout(), widget)) return true;
  }
  return false;
}

// Lets Apply decide whether a size is set as a fixed size, which a layout respects, or by resize
// and setGeometry, which the next layout pass would undo.
bool PlacedByLayout(const QWidget& widget) {
  const QWidget* parent = widget.parentWidget();
  return parent != nullptr && LayoutHolds(parent->layout(), &widget);
}

// Header sections of the skin's height.
class HeaderStyle : public QProxyStyle {
 public:
  explicit HeaderStyle(int height) : height_(height) {}
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    // The base style still works out the width; only the height is replaced.
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_HeaderSection) result.setHeight(height_);
    return result;
  }

 private:
  int height_;
};

bool IsReadOnly(const QWidget& widget) {
  if (auto* line = qobject_cast<const QLineEdit*>(&widget)) return line->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) return plain->isReadOnly();
  if (auto* rich = qobject_cast<const QTextEdit*>(&widget)) return rich->isReadOnly();
  return false;
}

// An edit that is disabled or read-only takes the dialog's background. The early return compares
// the Active group alone, which is enough because the loop below writes the same colours to all
// three groups.
void UpdateEditColours(QWidget& edit) {
  const bool editable = edit.isEnabled() && !IsReadOnly(edit);
  QPalette palette = edit.palette();
  const QColor back = editable ? skin::kEditBack : skin::kDialogBack;
  const QColor text = editable ? skin::kEditText : skin::kDisabledText;
  if (palette.color(QPalette::Active, QPalette::Base) == back && palette.color(QPalette::Active, QPalette::Text) == text)
    return;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, back);
    palette.setColor(group, QPalette::Text, text);
  }
  edit.setPalette(palette);
}

void SetGround(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget.palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) palette.setColor(group, role, colour);
  widget.setPalette(palette);
}

// The rows of a widget whose middle half no sibling covers, from the first such row on (a page
// laid over a title's lower edge leaves the title the rows above it); the whole widget when it
// is not on screen.
QRect UncoveredBand(const QWidget& widget) {
  const QRect client = widget.rect();
  const QRegion visible = widget.visibleRegion();
  if (visible.isEmpty()) return client;
  int top = -1, bottom = -1;
  for (int y = client.top(); y <= client.bottom(); ++y) {
    // For a width of 200 the test covers columns 50 to 149, so a sibling over the outer quarters
    // does not shorten the band.
    const QRect middle(client.width() / 4, y, client.width() / 2, 1);
    if (visible.intersected(middle) == QRegion(middle)) {
      if (top < 0) top = y;
      bottom = y;
    } else if (top >= 0) {
      // A second free run further down is not joined to the first: the band has to be one
      // rectangle.
      break;
    }
  }
  return top < 0 ? client : QRect(client.left(), top, client.width(), bottom - top + 1);
}

// Paints a skinned control in place of its own painting and follows its state changes.
class SkinPainter : public QObject {
 public:
  // The control is the parent, so the painter dies with it, whichever widget it filters.
  SkinPainter(QWidget& control, SkinProc proc, uint32_t style, double scale)
      : QObject(&control), control_(control), proc_(proc), style_(style), scale_(scale) {}

  // Returning true for a paint event keeps the widget's own paintEvent from running; false lets it
  // run. control_ and watched differ for a header, whose paint events arrive at its viewport.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // These events matter for edits, whose colours depend on both states. They are passed on, so
    // the widget handles them as well.
    if (type == QEvent::ReadOnlyChange || type == QEvent::EnabledChange) {
      if (proc_ == SkinProc::Edit) UpdateEditColours(control_);
      return false;
    }
    if (type != QEvent::Paint) return false;
    auto* target = static_cast<QWidget*>(watched);
    switch (proc_) {
      case SkinProc::PushButton: {
        auto& button = static_cast<QAbstractButton&>(control_);
        QPainter painter(target);
        const skin::ButtonState state = !button.isEnabled() ? skin::ButtonState::Disabled
                                        : button.isDown()   ? skin::ButtonState::Pressed
                                                            : skin::ButtonState::Normal;
        skin::PaintPushButton(painter, button.rect(), button.text(), state);
        return true;
      }
      case SkinProc::GroupBox: {
        QPainter painter(target);
        skin::PaintGroupBox(painter, control_.rect(), static_cast<QGroupBox&>(control_).title());
        return true;
      }
      case SkinProc::Static: {
        auto& label = static_cast<QLabel&>(control_);
        if (!label.pixmap().isNull() || label.movie() != nullptr) return false;  // icons paint themselves
        // A normal static with a colour or font of its own shows them as a plain label; a banner
        // keeps the banner's look whatever its dialog gives it.
        if (label.width() < skin::kBannerWidth && HasOwnLook(label)) return false;
        QPainter painter(target);
        skin::PaintStatic(painter, label.rect(), label.text(), style_, UncoveredBand(label));
        return true;
      }
      case SkinProc::ComboBox: {
        QPainter painter(target);
        skin::PaintComboField(painter, static_cast<QComboBox&>(control_), scale_);
        return true;
      }
      case SkinProc::Header: {
        QPainter painter(target);
        skin::PaintHeader(painter, static_cast<QHeaderView&>(control_));
        return true;
      }
      // Edit ends here: its painter is there for the state changes above, and Qt goes on drawing
      // the text.
      default:
        return false;
    }
  }

 private:
  QWidget& control_;
  SkinProc proc_;
  uint32_t style_;
  double scale_;
};

void Paint(QWidget& control, QWidget& target, SkinProc proc, uint32_t style, double s) {
  target.installEventFilter(new SkinPainter(control, proc, style, s));
}

void MoveDownAndSetHeight(QWidget& widget, int shift, int height) {
  widget.setGeometry(widget.x(), widget.y() + shift, widget.width(), height);
  widget.update();
}

// Runs once per widget, from its first Polish. Where a size changes, a widget in a layout gets it
// as a fixed size; others are resized where they stand.
void Apply(QWidget& widget, SkinProc proc, uint32_t style) {
  const double s = platform::ui::GetDpiScale();
  const bool placed = PlacedByLayout(widget);
  switch (proc) {
    case SkinProc::Dialog:
      SetGround(widget, QPalette::Window, skin::kDialogBack);
      widget.setAutoFillBackground(true);
      break;
    case SkinProc::PushButton: {
      widget.setFont(skin::SkinFont());
      if (placed) {
        // The height of 0 leaves the height to PushButtonSize; the width is the button's hint, but
        // at least 75 units at the dpi scale.
        const QSize base(std::max(widget.sizeHint().width(), skin::Trunc(75 * s)), 0);
        widget.setFixedSize(skin::PushButtonSize(base, s));
      } else {
        widget.resize(skin::PushButtonSize(widget.size(), s));
      }
      Paint(widget, widget, proc, style, s);
      break;
    }
    case SkinProc::GroupBox:
      widget.setFont(skin::SkinFont());
      Paint(widget, widget, proc, style, s);
      break;
    case SkinProc::CheckButton:
      widget.setFont(skin::SkinFont());
      SetGround(widget, widget.backgroundRole(), skin::kDialogBack);
      SetGround(widget, QPalette::WindowText, skin::kText);
      SetGround(widget, QPalette::ButtonText, skin::kText);
      widget.setAutoFillBackground(true);
      if (placed) {
        widget.setFixedHeight(skin::SingleLineHeight(s));
      } else if (skin::CheckButtonResized(widget.size())) {
        MoveDownAndSetHeight(widget, skin::CheckButtonShift(s), skin::SingleLineHeight(s));
      }
      break;
    case SkinProc::Static:
      widget.setFont(skin::SkinFont());
      // A static in a layout keeps the size the layout gives it; otherwise only those that
      // StaticResized accepts are moved and set to one line.
      if (!placed && skin::StaticResized(widget.size(), s))
        MoveDownAndSetHeight(widget, skin::StaticShift(s), skin::SingleLineHeight(s));
      Paint(widget, widget, proc, style, s);
      break;
    case SkinProc::Edit: {
      widget.setFont(skin::SkinFont());
      // Without a value the edit keeps both its size and its alignment; the text is centred only
      // together with a new size.
      if (const auto size = skin::EditSize(widget.size(), s)) {
        if (auto* line = qobject_cast<QLineEdit*>(&widget)) line->setAlignment(Qt::AlignCenter);
        if (auto* rich = qobject_cast<QTextEdit*>(&widget)) rich->setAlignment(Qt::AlignHCenter);
        if (placed) {
          widget.setFixedHeight(size->height());
        } else {
          widget.resize(*size);
        }
      }
      UpdateEditColours(widget);
      Paint(widget, widget, proc, style, s);
      break;
    }
    case SkinProc::ComboBox: {
      auto& combo = static_cast<QComboBox&>(widget);
      combo.setFont(skin::SkinFont());
      if (placed) {
        combo.setFixedHeight(skin::ComboHeight(s));
      } else {
        combo.resize(combo.width(), skin::ComboHeight(s));
      }
      // The delegate serves the drop-down list, whose popup window KeptOut leaves unskinned.
      combo.setItemDelegate(new skin::ItemDelegate(skin::ItemDelegate::Kind::Combo, s, false, &combo));
      Paint(widget, widget, proc, style, s);
      break;
    }
    case SkinProc::ListBox: {
      auto& list = static_cast<QAbstractItemView&>(widget);
      list.setFont(skin::SkinFont());
      SetGround(list, QPalette::Base, skin::kListBack);
      list.setItemDelegate(new skin::ItemDelegate(skin::ItemDelegate::Kind::ListBox, s, false, &list));
      break;
    }
    case SkinProc::Trackbar:
      widget.setFont(skin::SkinFont());
      SetGround(widget, widget.backgroundRole(), skin::kDialogBack);
      widget.setAutoFillBackground(true);
      break;
    case SkinProc::ListView: {
      auto& view = static_cast<QAbstractItemView&>(widget);
      SetGround(view, QPalette::Base, skin::kDialogBack);
      // Without LVS_OWNERDRAWFIXED the list changes only its background. Uniform heights let the
      // tree measure one row for all, which holds as long as the delegate gives the rows one
      // height.
      if (style & LVS_OWNERDRAWFIXED) {
        view.setFont(skin::SkinFont());
        view.setItemDelegate(new skin::ItemDelegate(skin::ItemDelegate::Kind::ListView, s,
                                                    (style & LVS_SHOWSELALWAYS) != 0, &view));
        if (auto* tree = qobject_cast<QTreeView*>(&view)) tree->setUniformRowHeights(true);
      }
      break;
    }
    case SkinProc::Header: {
      auto& header = static_cast<QHeaderView&>(widget);
      header.setFont(skin::SkinFont());
      auto* style = new HeaderStyle(skin::ListViewRowHeight(s));
      // setStyle does not take ownership, so the header becomes the parent. The local name hides
      // the style parameter; Paint gets 0, as PaintHeader is given no style bits.
      style->setParent(&header);
      header.setStyle(style);
      Paint(header, *header.viewport(), proc, 0, s);
      break;
    }
    case SkinProc::None:
      break;
  }
}

// Judged from the widget's window and parent as they are at Polish. Vertical headers stay plain as
// well.
bool KeptOut(const QWidget& widget) {
  const QWidget* window = widget.window();
  if (window->property(kExcluded).toBool()) return true;
  const Qt::WindowType type = window->windowType();
  if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return true;
  const QWidget* parent = widget.parentWidget();
  // Editors inside spin boxes and combo boxes belong to their owner.
  if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)) return true;
  if (auto* header = qobject_cast<const QHeaderView*>(&widget)) return header->orientation() != Qt::Horizontal;
  return false;
}

class SkinHook : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      // Create arrives from the QWidget constructor, before the derived class exists, so only the
      // flag can be recorded here; the class is looked at during Polish. A widget made before the
      // hook was installed has no mark and stays plain.
      case QEvent::Create:
        if (watched->isWidgetType()) watched->setProperty(kMadeSkinned, !g_skinSuppressed.load());
        break;
      case QEvent::Polish: {
        if (!watched->isWidgetType()) break;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->property(kMadeSkinned).toBool() || widget->property(kApplied).isValid()) break;
        if (KeptOut(*widget)) break;
        const SkinClass skinClass = SkinClassOf(*widget);
        const SkinProc proc = ChooseSkinProc(skinClass.className, skinClass.style);
        if (proc == SkinProc::None) break;
        // Marked before Apply, so a Polish event that comes again, even during Apply, stops at the
        // check above.
        widget->setProperty(kApplied, static_cast<int>(proc));
        Apply(*widget, proc, skinClass.style);
        break;
      }
      default:
        break;
    }
    // The events are not consumed: the widget needs its own handling of them.
    return false;
  }
};

}  // namespace

void InstallControlSkin() {
  static SkinHook* hook = nullptr;  // lives as long as the application
  // Without an application nothing is recorded, so a later call can still install the hook.
  if (hook != nullptr || qApp == nullptr) return;
  hook = new SkinHook();
  hook->setParent(qApp);
  qApp->installEventFilter(hook);
}

// Has to be called before the window's widgets are first polished; a widget skinned by then is not
// turned back.
void ExcludeFromSkin(QWidget& window) { window.setProperty(kExcluded, true); }

SkinProc AppliedSkinProc(const QWidget& widget) {
  const QVariant applied = widget.property(kApplied);
  return applied.isValid() ? static_cast<SkinProc>(applied.toInt()) : SkinProc::None;
}

}  // namespace platform::qt
