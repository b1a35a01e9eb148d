/*
 * Reduces a widget to a window-class name with style bits, and such a pair to a skin procedure.
 * SetSkinClass stores the pair as dynamic properties on the widget; SkinClassOf reads them back
 * or, when none were set, derives a pair from the Qt type. ChooseSkinProc works on the pair alone,
 * so a stored and a derived class are treated alike.
 */
#include "platform/qt/SkinClasses.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cctype>

namespace platform::qt {
namespace {

constexpr char kClassProperty[] = "zorvikSkinClass";
constexpr char kStyleProperty[] = "zorvikSkinStyle";

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, so bytes above 127 must pass
           // through unsigned char first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

SkinProc ChooseSkinProc(std::string_view className, uint32_t style) {
  if (SameText(className, "listbox")) return (style & LBS_OWNERDRAWFIXED) ? SkinProc::None : SkinProc::ListBox;
  if (SameText(className, "combobox")) return (style & CBS_OWNERDRAWFIXED) ? SkinProc::None : SkinProc::ComboBox;
  if (SameText(className, "#32770")) return SkinProc::Dialog;
  if (SameText(className, "Button")) {
    if ((style & 0xF) <= 1) return SkinProc::PushButton;
    // Must come before the check test: 0x7 also has its low two bits set and would otherwise end
    // as CheckButton.
    if ((style & 0x7) == 0x7) return SkinProc::GroupBox;
    // An auto radio button, 0x9, gets here because 9 & 7 is 1, then passes by bits 0 and 3. Style
    // 0x2 passes no test and gets None.
    if ((style & 0x3) == 0x3 || (style & 0x9) == 0x9) return SkinProc::CheckButton;
    return SkinProc::None;
  }
  if (SameText(className, "static")) return SkinProc::Static;
  if (SameText(className, "edit")) return SkinProc::Edit;
  if (SameText(className, "msctls_trackbar32")) return SkinProc::Trackbar;
  if (SameText(className, "SysListView32")) return SkinProc::ListView;
  if (SameText(className, "SysHeader32")) return SkinProc::Header;
  return SkinProc::None;
}

void SetSkinClass(QWidget& widget, const std::string& className, uint32_t style) {
  widget.setProperty(kClassProperty, QString::fromStdString(className));
  widget.setProperty(kStyleProperty, static_cast<uint>(style));
}

SkinClass SkinClassOf(const QWidget& widget) {
  const QVariant given = widget.property(kClassProperty);
  // An empty class name that was set is still a valid variant, so it overrides the Qt type and
  // leads to SkinProc::None.
  if (given.isValid()) return {given.toString().toStdString(), widget.property(kStyleProperty).toUInt()};
  if (qobject_cast<const QDialog*>(&widget)) return {"#32770", 0};
  if (auto* button = qobject_cast<const QPushButton*>(&widget))
    return {"Button", button->isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON};
  if (qobject_cast<const QCheckBox*>(&widget)) return {"Button", BS_AUTOCHECKBOX};
  if (qobject_cast<const QRadioButton*>(&widget)) return {"Button", BS_AUTORADIOBUTTON};
  if (qobject_cast<const QGroupBox*>(&widget)) return {"Button", BS_GROUPBOX};
  if (auto* label = qobject_cast<const QLabel*>(&widget)) {
    const Qt::Alignment align = label->alignment();
    return {"static", (align & Qt::AlignRight) ? SS_RIGHT : (align & Qt::AlignHCenter) ? SS_CENTER : 0u};
  }
  if (qobject_cast<const QLineEdit*>(&widget)) return {"edit", 0};
  if (qobject_cast<const QPlainTextEdit*>(&widget) || qobject_cast<const QTextEdit*>(&widget))
    return {"edit", ES_MULTILINE};
  if (qobject_cast<const QComboBox*>(&widget)) return {"combobox", 0};
  if (qobject_cast<const QSlider*>(&widget)) return {"msctls_trackbar32", 0};
  if (qobject_cast<const QHeaderView*>(&widget)) return {"SysHeader32", 0};
  // qobject_cast also accepts subclasses, so a QTreeWidget or QTableWidget is matched here.
  if (qobject_cast<const QTreeView*>(&widget) || qobject_cast<const QTableView*>(&widget))
    return {"SysListView32", 0};
  if (qobject_cast<const QListView*>(&widget)) return {"listbox", 0};
  // The empty name matches nothing in ChooseSkinProc.
  return {};
}

}  // namespace platform::qt
