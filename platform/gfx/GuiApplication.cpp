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

#if defined(__SANITIZE_ADDRESS__)
#define ZORVIK_GFX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVIK_GFX_ASAN 1
#endif
#endif
#if defined(ZORVIK_GFX_ASAN)
// fontconfig keeps its pattern caches until FcFini, which nobody calls before the process ends:
// not our leak, so the leak checker of sanitizer builds ignores it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
