/*
 * Keeps one process-wide pointer source and its owner tag behind a mutex; setting a source
 * replaces the previous one.
 */
#include "platform/ui/PointerPosition.h"

#include <mutex>

namespace platform::ui {
namespace {

std::mutex g_sourceLock;
const void* g_owner = nullptr;
PointerSource g_source;

}  // namespace

void SetPointerSource(const void* owner, PointerSource source) {
  std::lock_guard<std::mutex> guard(g_sourceLock);
  g_owner = owner;
  g_source = std::move(source);
}

void RemovePointerSource(const void* owner) {
  std::lock_guard<std::mutex> guard(g_sourceLock);
  if (g_owner != owner) return;
  g_owner = nullptr;
  g_source = nullptr;
}

std::optional<PointerPoint> GetPointerIn(const Dialog& dialog) {
  PointerSource source;
  {
    std::lock_guard<std::mutex> guard(g_sourceLock);
    // Copied so the source is called without the lock and may itself set or remove sources.
    source = g_source;
  }
  return source ? source(dialog) : std::nullopt;
}

}  // namespace platform::ui
