/*
 * Defines the process-wide switch, which starts out false.
 */
#include "platform/ui/ControlSkinFlag.h"

std::atomic<bool> g_skinSuppressed{false};
