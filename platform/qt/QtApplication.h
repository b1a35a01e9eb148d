#pragma once
// The widget application of the display backend. It must exist before anything draws: platform/gfx
// then finds it and never makes its own lazy, widget-less QGuiApplication (GuiApplication.h).
// The object lives until the process ends, like the lazy one.

namespace platform::qt {

// Makes a QApplication on the calling thread, which becomes the GUI thread, unless one exists.
// False when the application that exists cannot show widgets (platform/gfx drew first and made
// a QGuiApplication) or belongs to another thread.
bool EnsureQtApplication();

}  // namespace platform::qt
