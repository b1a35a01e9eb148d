/*
 * Holds one process-wide pointer to the display backend, not owned, null while headless.
 */
#include "platform/ui/DialogHost.h"

#include <atomic>

namespace platform::ui {
namespace {

std::atomic<DialogHost*> g_host{nullptr};

}  // namespace

void SetDialogHost(DialogHost* host) { g_host = host; }

DialogHost* GetDialogHost() { return g_host.load(); }

}  // namespace platform::ui
