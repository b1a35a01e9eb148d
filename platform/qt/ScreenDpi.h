#pragma once
// Tells platform/ui the screen's dpi (platform/ui/DpiScale.h): the logical dpi of the primary
// screen, read when asked. Installed by the Qt UI loop.
namespace platform::qt {

void InstallScreenDpiSource();

}  // namespace platform::qt
