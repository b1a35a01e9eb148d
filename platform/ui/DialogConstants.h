#pragma once
// The numbers dialog code passes and tests: window messages, notification codes, window and
// control styles, check states. They keep the Windows values, so ported dialog code, the
// templates and the display backend (which reads style bits, e.g. for the control skin) agree.
#include <cstdint>

#include "platform/ui/Prompts.h"  // IDOK, IDCANCEL, IDYES, IDNO
#include "platform/ui/UiLoop.h"   // WM_TIMER, WM_USER

namespace platform::ui {

// --- window messages ---
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;

// WM_COMMAND: wParam = MAKEWPARAM(control id, notification code).
constexpr uintptr_t MakeWParam(uint32_t low, uint32_t high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }
constexpr uint32_t LowWord(uintptr_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
constexpr uint32_t HighWord(uintptr_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }

// --- WM_COMMAND notification codes ---
constexpr uint32_t BN_CLICKED = 0;
constexpr uint32_t STN_CLICKED = 0;
constexpr uint32_t EN_SETFOCUS = 0x0100;
constexpr uint32_t EN_KILLFOCUS = 0x0200;
constexpr uint32_t EN_CHANGE = 0x0300;
constexpr uint32_t CBN_SELCHANGE = 1;
constexpr uint32_t CBN_SETFOCUS = 3;
constexpr uint32_t CBN_KILLFOCUS = 4;
constexpr uint32_t CBN_EDITCHANGE = 5;
constexpr uint32_t LBN_SELCHANGE = 1;
constexpr uint32_t LBN_DBLCLK = 2;
constexpr uint32_t LBN_SETFOCUS = 4;
constexpr uint32_t LBN_KILLFOCUS = 5;

// --- WM_NOTIFY codes (negative numbers as unsigned, as Windows defines them) ---
constexpr uint32_t NM_CLICK = 0u - 2u;
constexpr uint32_t NM_DBLCLK = 0u - 3u;
constexpr uint32_t NM_SETFOCUS = 0u - 7u;
constexpr uint32_t NM_KILLFOCUS = 0u - 8u;
constexpr uint32_t LVN_ITEMCHANGED = 0u - 101u;
constexpr uint32_t TCN_SELCHANGE = 0u - 551u;
constexpr uint32_t TCN_SELCHANGING = 0u - 552u;
constexpr uint32_t UDN_DELTAPOS = 0u - 722u;
constexpr uint32_t DTN_DATETIMECHANGE = 0u - 759u;
constexpr uint32_t IPN_FIELDCHANGED = 0u - 860u;

// --- scroll codes of WM_HSCROLL / WM_VSCROLL (sliders and spins) ---
constexpr uint32_t SB_THUMBPOSITION = 4;
constexpr uint32_t SB_ENDSCROLL = 8;
constexpr uint32_t TB_THUMBPOSITION = 4;
constexpr uint32_t TB_ENDTRACK = 8;

// --- ShowWindow ---
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// --- check states ---
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// --- failure results of list operations ---
constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

// --- window styles ---
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_EX_STATICEDGE = 0x00020000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t DS_MODALFRAME = 0x80;
constexpr uint32_t DS_CONTROL = 0x400;
constexpr uint32_t DS_CENTER = 0x800;

// --- button styles (the low four bits are the button type) ---
constexpr uint32_t BS_TYPEMASK = 0x0F;
constexpr uint32_t BS_PUSHBUTTON = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_AUTO3STATE = 0x6;
constexpr uint32_t BS_GROUPBOX = 0x7;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr uint32_t BS_OWNERDRAW = 0xB;
constexpr uint32_t BS_LEFTTEXT = 0x20;
constexpr uint32_t BS_MULTILINE = 0x2000;
constexpr uint32_t BS_PUSHLIKE = 0x1000;

// --- static styles (the low five bits are the static type) ---
constexpr uint32_t SS_TYPEMASK = 0x1F;
constexpr uint32_t SS_LEFT = 0x0;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_ICON = 0x3;
constexpr uint32_t SS_BITMAP = 0xE;
constexpr uint32_t SS_NOTIFY = 0x100;
constexpr uint32_t SS_CENTERIMAGE = 0x200;
constexpr uint32_t SS_SUNKEN = 0x1000;

// --- edit styles ---
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;
constexpr uint32_t ES_MULTILINE = 0x4;
constexpr uint32_t ES_PASSWORD = 0x20;
constexpr uint32_t ES_AUTOVSCROLL = 0x40;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;
constexpr uint32_t ES_READONLY = 0x800;
constexpr uint32_t ES_WANTRETURN = 0x1000;
constexpr uint32_t ES_NUMBER = 0x2000;

// --- combo box styles (the low two bits are the combo type) ---
constexpr uint32_t CBS_TYPEMASK = 0x3;
constexpr uint32_t CBS_SIMPLE = 0x1;
constexpr uint32_t CBS_DROPDOWN = 0x2;
constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
constexpr uint32_t CBS_OWNERDRAWFIXED = 0x10;
constexpr uint32_t CBS_AUTOHSCROLL = 0x40;
constexpr uint32_t CBS_SORT = 0x100;
constexpr uint32_t CBS_HASSTRINGS = 0x200;

// --- list box styles ---
constexpr uint32_t LBS_NOTIFY = 0x1;
constexpr uint32_t LBS_SORT = 0x2;
constexpr uint32_t LBS_MULTIPLESEL = 0x8;
constexpr uint32_t LBS_OWNERDRAWFIXED = 0x10;
constexpr uint32_t LBS_HASSTRINGS = 0x40;
constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
constexpr uint32_t LBS_EXTENDEDSEL = 0x800;

// --- report list (list view) styles, extended styles, item states, column formats ---
constexpr uint32_t LVS_REPORT = 0x1;
constexpr uint32_t LVS_SINGLESEL = 0x4;
constexpr uint32_t LVS_SHOWSELALWAYS = 0x8;
constexpr uint32_t LVS_OWNERDRAWFIXED = 0x400;
constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
constexpr uint32_t LVS_NOSORTHEADER = 0x8000;
constexpr uint32_t LVS_EX_GRIDLINES = 0x1;
constexpr uint32_t LVS_EX_CHECKBOXES = 0x4;
constexpr uint32_t LVS_EX_FULLROWSELECT = 0x20;
constexpr uint32_t LVIS_FOCUSED = 0x1;
constexpr uint32_t LVIS_SELECTED = 0x2;
constexpr uint32_t LVIS_STATEIMAGEMASK = 0xF000;
constexpr uint32_t LVIF_STATE = 0x8;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
// The state image of a check box row: 1 unchecked, 2 checked.
constexpr uint32_t IndexToStateImageMask(uint32_t index) { return index << 12; }

// --- progress, slider (trackbar), spin (up-down), tab, date picker styles ---
constexpr uint32_t PBS_SMOOTH = 0x1;
constexpr uint32_t PBS_VERTICAL = 0x4;
constexpr uint32_t TBS_AUTOTICKS = 0x1;
constexpr uint32_t TBS_VERT = 0x2;
constexpr uint32_t TBS_BOTH = 0x8;
constexpr uint32_t TBS_NOTICKS = 0x10;
constexpr uint32_t UDS_WRAP = 0x1;
constexpr uint32_t UDS_SETBUDDYINT = 0x2;
constexpr uint32_t UDS_ALIGNRIGHT = 0x4;
constexpr uint32_t UDS_ALIGNLEFT = 0x8;
constexpr uint32_t UDS_AUTOBUDDY = 0x10;
constexpr uint32_t UDS_ARROWKEYS = 0x20;
constexpr uint32_t UDS_HORZ = 0x40;
constexpr uint32_t UDS_NOTHOUSANDS = 0x80;
constexpr uint32_t TCS_BOTTOM = 0x2;
constexpr uint32_t TCS_RIGHT = 0x2;
constexpr uint32_t TCS_VERTICAL = 0x80;
constexpr uint32_t TCS_BUTTONS = 0x100;
constexpr uint32_t TCS_MULTILINE = 0x200;
constexpr uint32_t TCS_FIXEDWIDTH = 0x400;
constexpr uint32_t TCS_OWNERDRAWFIXED = 0x2000;
constexpr uint32_t DTS_UPDOWN = 0x1;
constexpr uint32_t DTS_SHOWNONE = 0x2;
constexpr uint32_t DTS_LONGDATEFORMAT = 0x4;
constexpr uint32_t DTS_TIMEFORMAT = 0x9;
constexpr uint32_t DTS_RIGHTALIGN = 0x20;
// Date picker results: a date is set, or none is (DTS_SHOWNONE unticked).
constexpr uint32_t GDT_VALID = 0;
constexpr uint32_t GDT_NONE = 1;

}  // namespace platform::ui
