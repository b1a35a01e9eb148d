#pragma once
// The control skin: one look for every dialog and message box of the program. Installed once on
// the GUI thread, it sees every widget the moment it is made: a widget made while
// g_skinSuppressed (platform/ui/ControlSkinFlag.h) is set keeps the plain look for good; the
// others are skinned when first shown, by the standard control they stand for (SkinClasses.h):
// colours, the skin font, owner-drawn push buttons, group frames, statics and banners, combo and
// list items, report views and headers, and the sizes that follow the dpi scale.
// Widgets placed by a Qt layout keep the layout's place: only their height (and a push button's
// width) follow the skin.
#include "platform/qt/SkinClasses.h"

class QWidget;

namespace platform::qt {

// Needs the application (QtApplication.h); later calls do nothing.
void InstallControlSkin();

// Keeps a window and every widget in it out of the skin (kit windows draw their own skin).
void ExcludeFromSkin(QWidget& window);

// The procedure the widget was skinned with; None for a widget that keeps the plain look.
SkinProc AppliedSkinProc(const QWidget& widget);

}  // namespace platform::qt
