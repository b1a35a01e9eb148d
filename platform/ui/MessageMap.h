#pragma once
// Message maps: tables that route a dialog's messages to its handlers, keyed by message, control
// id (or an id range) and notification code. The entry makers carry the names of the MFC macros
// so that ported dialog code reads as it did; handlers are member functions of the dialog class
// or any callable:
//
//   CSpeedDlg::CSpeedDlg(UiLoop& loop) : Dialog(loop, IDD_SPEED) {
//     AddMessageMap({
//         ON_BN_CLICKED(IDC_START, &CSpeedDlg::OnStart),
//         ON_EN_KILLFOCUS(IDC_SPEED, &CSpeedDlg::OnSpeedKillFocus),
//         ON_CBN_SELCHANGE(IDC_MODE, &CSpeedDlg::OnModeChange),
//         ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN, &CSpeedDlg::OnSpinDelta),  // (NotifyHeader*, intptr_t*)
//         ON_WM_TIMER(&CSpeedDlg::OnTimer),                          // (uintptr_t id)
//         ON_MESSAGE(WM_USER + 5, &CSpeedDlg::OnBoardDone),          // intptr_t (uintptr_t, intptr_t)
//     });
//   }
//
// The first matching entry handles the message. Messages no entry takes get the dialog's default
// handling (Dialog.h).
#include <climits>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogMessage.h"

namespace platform::ui {

class Dialog;

struct MessageMapEntry {
  uint32_t message = 0;
  bool anyCode = true;
  uint32_t code = 0;
  bool anyControl = true;
  int firstId = 0;
  int lastId = 0;
  std::function<intptr_t(Dialog&, DialogMessage&)> call;

  bool Matches(const DialogMessage& message) const;
};

using MessageMap = std::vector<MessageMapEntry>;

namespace message_map_detail {

template <class F>
struct MemberClass {};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const> {
  using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) noexcept> {
  using type = C;
};

// Calls a member function of the dialog's class, or a callable; a void result counts as 0.
template <class F, class... A>
intptr_t Invoke(F& fn, Dialog& dialog, A&&... args) {
  if constexpr (std::is_member_function_pointer_v<F>) {
    using C = typename MemberClass<F>::type;
    auto& self = static_cast<C&>(dialog);
    if constexpr (std::is_void_v<std::invoke_result_t<F&, C&, A...>>) {
      std::invoke(fn, self, std::forward<A>(args)...);
      return 0;
    } else {
      return static_cast<intptr_t>(std::invoke(fn, self, std::forward<A>(args)...));
    }
  } else {
    if constexpr (std::is_void_v<std::invoke_result_t<F&, A...>>) {
      std::invoke(fn, std::forward<A>(args)...);
      return 0;
    } else {
      return static_cast<intptr_t>(std::invoke(fn, std::forward<A>(args)...));
    }
  }
}

inline MessageMapEntry Entry(uint32_t message, std::function<intptr_t(Dialog&, DialogMessage&)> call) {
  MessageMapEntry entry;
  entry.message = message;
  entry.call = std::move(call);
  return entry;
}

inline MessageMapEntry Keyed(MessageMapEntry entry, uint32_t code, int firstId, int lastId) {
  entry.anyCode = false;
  entry.code = code;
  entry.anyControl = false;
  entry.firstId = firstId;
  entry.lastId = lastId;
  return entry;
}

}  // namespace message_map_detail

// --- WM_COMMAND: handler () ---
template <class F>
MessageMapEntry ON_CONTROL(uint32_t code, int id, F fn) {
  return message_map_detail::Keyed(
      message_map_detail::Entry(WM_COMMAND, [fn](Dialog& d, DialogMessage&) mutable {
        return message_map_detail::Invoke(fn, d);
      }),
      code, id, id);
}
// A menu command or accelerator (code 0; a button click has the same code).
template <class F> MessageMapEntry ON_COMMAND(int id, F fn) { return ON_CONTROL(0, id, std::move(fn)); }
template <class F> MessageMapEntry ON_BN_CLICKED(int id, F fn) { return ON_CONTROL(BN_CLICKED, id, std::move(fn)); }
template <class F> MessageMapEntry ON_STN_CLICKED(int id, F fn) { return ON_CONTROL(STN_CLICKED, id, std::move(fn)); }
template <class F> MessageMapEntry ON_EN_CHANGE(int id, F fn) { return ON_CONTROL(EN_CHANGE, id, std::move(fn)); }
template <class F> MessageMapEntry ON_EN_SETFOCUS(int id, F fn) { return ON_CONTROL(EN_SETFOCUS, id, std::move(fn)); }
template <class F> MessageMapEntry ON_EN_KILLFOCUS(int id, F fn) { return ON_CONTROL(EN_KILLFOCUS, id, std::move(fn)); }
template <class F> MessageMapEntry ON_CBN_SELCHANGE(int id, F fn) { return ON_CONTROL(CBN_SELCHANGE, id, std::move(fn)); }
template <class F> MessageMapEntry ON_CBN_EDITCHANGE(int id, F fn) { return ON_CONTROL(CBN_EDITCHANGE, id, std::move(fn)); }
template <class F> MessageMapEntry ON_CBN_SETFOCUS(int id, F fn) { return ON_CONTROL(CBN_SETFOCUS, id, std::move(fn)); }
template <class F> MessageMapEntry ON_CBN_KILLFOCUS(int id, F fn) { return ON_CONTROL(CBN_KILLFOCUS, id, std::move(fn)); }
template <class F> MessageMapEntry ON_LBN_SELCHANGE(int id, F fn) { return ON_CONTROL(LBN_SELCHANGE, id, std::move(fn)); }
template <class F> MessageMapEntry ON_LBN_DBLCLK(int id, F fn) { return ON_CONTROL(LBN_DBLCLK, id, std::move(fn)); }

// --- WM_COMMAND over an id range: handler (int id) ---
template <class F>
MessageMapEntry ON_CONTROL_RANGE(uint32_t code, int firstId, int lastId, F fn) {
  return message_map_detail::Keyed(
      message_map_detail::Entry(WM_COMMAND, [fn](Dialog& d, DialogMessage& m) mutable {
        return message_map_detail::Invoke(fn, d, m.controlId);
      }),
      code, firstId, lastId);
}
template <class F> MessageMapEntry ON_COMMAND_RANGE(int firstId, int lastId, F fn) {
  return ON_CONTROL_RANGE(0, firstId, lastId, std::move(fn));
}

// --- WM_NOTIFY: handler (NotifyHeader*, intptr_t* result) ---
template <class F>
MessageMapEntry ON_NOTIFY(uint32_t code, int id, F fn) {
  return message_map_detail::Keyed(
      message_map_detail::Entry(WM_NOTIFY, [fn](Dialog& d, DialogMessage& m) mutable {
        intptr_t result = 0;
        message_map_detail::Invoke(fn, d, m.notify, &result);
        return result;
      }),
      code, id, id);
}
// handler (int id, NotifyHeader*, intptr_t* result)
template <class F>
MessageMapEntry ON_NOTIFY_RANGE(uint32_t code, int firstId, int lastId, F fn) {
  return message_map_detail::Keyed(
      message_map_detail::Entry(WM_NOTIFY, [fn](Dialog& d, DialogMessage& m) mutable {
        intptr_t result = 0;
        message_map_detail::Invoke(fn, d, m.controlId, m.notify, &result);
        return result;
      }),
      code, firstId, lastId);
}

// --- WM_TIMER: handler (uintptr_t timer id) ---
template <class F>
MessageMapEntry ON_WM_TIMER(F fn) {
  return message_map_detail::Entry(WM_TIMER, [fn](Dialog& d, DialogMessage& m) mutable {
    message_map_detail::Invoke(fn, d, m.wParam);
    return intptr_t{0};
  });
}

// --- WM_HSCROLL / WM_VSCROLL of sliders and spins: handler (uint32_t code, int pos, DialogControl*) ---
template <class F>
MessageMapEntry ON_WM_HSCROLL(F fn) {
  return message_map_detail::Entry(WM_HSCROLL, [fn](Dialog& d, DialogMessage& m) mutable {
    message_map_detail::Invoke(fn, d, m.code, static_cast<int>(static_cast<int16_t>(HighWord(m.wParam))), m.control);
    return intptr_t{0};
  });
}
template <class F>
MessageMapEntry ON_WM_VSCROLL(F fn) {
  return message_map_detail::Entry(WM_VSCROLL, [fn](Dialog& d, DialogMessage& m) mutable {
    message_map_detail::Invoke(fn, d, m.code, static_cast<int>(static_cast<int16_t>(HighWord(m.wParam))), m.control);
    return intptr_t{0};
  });
}

// --- WM_CLOSE, WM_DESTROY: handler () ---
template <class F>
MessageMapEntry ON_WM_CLOSE(F fn) {
  return message_map_detail::Entry(WM_CLOSE, [fn](Dialog& d, DialogMessage&) mutable {
    message_map_detail::Invoke(fn, d);
    return intptr_t{0};
  });
}
template <class F>
MessageMapEntry ON_WM_DESTROY(F fn) {
  return message_map_detail::Entry(WM_DESTROY, [fn](Dialog& d, DialogMessage&) mutable {
    message_map_detail::Invoke(fn, d);
    return intptr_t{0};
  });
}

// --- any message, e.g. WM_USER + n: handler (uintptr_t wParam, intptr_t lParam) -> result ---
template <class F>
MessageMapEntry ON_MESSAGE(uint32_t message, F fn) {
  return message_map_detail::Entry(message, [fn](Dialog& d, DialogMessage& m) mutable {
    return message_map_detail::Invoke(fn, d, m.wParam, m.lParam);
  });
}

}  // namespace platform::ui
