#pragma once
// The control skin's switch. While it is true, windows that the UI thread makes keep the plain
// system look: callers set it (with FlagGuard) around common file and folder dialogs and dialogs
// whose controls draw themselves. A window keeps the look it was made with after the flag changes.
// Set and cleared on the UI thread; the display backend reads it when a window is made.
#include <atomic>

extern std::atomic<bool> g_skinSuppressed;
