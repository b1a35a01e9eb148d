#pragma once
// The operator's mouse and keyboard input to a control that draws itself (an owner-drawn push
// button standing for a window of its own, such as a curve view): the messages such a window
// gets, as one small record. The display translates its events into these; the control's input
// handler (ButtonControl::SetOwnerInput) receives them through DialogInput::OwnerInput.
#include <cstdint>
#include <functional>

namespace platform::ui {

enum class OwnerInputKind {
  LButtonDown,    // WM_LBUTTONDOWN
  LButtonUp,      // WM_LBUTTONUP
  LButtonDblClk,  // WM_LBUTTONDBLCLK (the second press of a double click)
  RButtonDown,    // WM_RBUTTONDOWN
  RButtonUp,      // WM_RBUTTONUP
  RButtonDblClk,  // WM_RBUTTONDBLCLK
  MouseMove,      // WM_MOUSEMOVE, also without a button held
  MouseWheel,     // WM_MOUSEWHEEL
  KeyDown,        // WM_KEYDOWN
};

// Key state bits of a mouse message (its wParam's low word).
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// One notch of the wheel.
constexpr int WHEEL_DELTA = 120;

struct OwnerInputEvent {
  OwnerInputKind kind = OwnerInputKind::MouseMove;
  int x = 0;  // in the control's pixels, from its top left corner
  int y = 0;
  uint32_t buttons = 0;  // MK_* bits held when the message is sent (shift and control included)
  int wheelDelta = 0;    // MouseWheel: multiples of WHEEL_DELTA, positive away from the operator
  int key = 0;           // KeyDown: the virtual-key code
};

using OwnerInputHandler = std::function<void(const OwnerInputEvent& event)>;

// Mouse kinds take part in the input block; keys do not.
constexpr bool IsMouseKind(OwnerInputKind kind) { return kind != OwnerInputKind::KeyDown; }

}  // namespace platform::ui
