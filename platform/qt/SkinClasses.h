#pragma once
// Which skin procedure a control gets, by the class and style of the standard control it stands
// for. Widgets say what they stand for with SetSkinClass (the dialog renderer does, from its
// templates); otherwise the class is taken from the widget's Qt type.
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace platform::qt {

enum class SkinProc { None, ListBox, ComboBox, Dialog, PushButton, GroupBox, CheckButton, Static, Edit, Trackbar, ListView, Header };

// Styles the choice and the painting look at.
constexpr uint32_t BS_PUSHBUTTON = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_GROUPBOX = 0x7;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr uint32_t BS_OWNERDRAW = 0xB;
constexpr uint32_t LBS_OWNERDRAWFIXED = 0x10;
constexpr uint32_t CBS_OWNERDRAWFIXED = 0x10;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_MULTILINE = 0x4;
constexpr uint32_t LVS_SHOWSELALWAYS = 0x8;
constexpr uint32_t LVS_OWNERDRAWFIXED = 0x400;

// The class names are compared without regard to case; button tests go in the order: push
// (low four style bits 0 or 1), group box (low three bits set), check and radio (low two bits
// set, or bits 0 and 3 set). Owner-drawn list and combo boxes and other classes get None.
SkinProc ChooseSkinProc(std::string_view className, uint32_t style);

struct SkinClass {
  std::string className;  // empty: no standard control
  uint32_t style = 0;
};

void SetSkinClass(QWidget& widget, const std::string& className, uint32_t style);
// The class given with SetSkinClass, else the one of the widget's Qt type.
SkinClass SkinClassOf(const QWidget& widget);

}  // namespace platform::qt
