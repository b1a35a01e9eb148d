/*
 * Sends text to stderr and flushes it; empty text still gives a bare newline.
 */
#include "platform/os/DebugOutput.h"

#include <cstdio>

namespace platform {

void DebugOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace platform
