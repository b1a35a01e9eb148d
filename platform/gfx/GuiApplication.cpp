#include "platform/gfx/GuiApplication.h"

#include <QGuiApplication>

#include <mutex>

namespace platform::gfx {

void EnsureGuiApplication()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance())
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "zorvik";
        static char* argv[] = {name, nullptr};
        // Kept for the life of the process: destroying it at exit races other static destructors.
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    });
}

} // namespace platform::gfx
