#pragma once
// Replaces a file's contents so that a crash at any moment leaves either the old file or the new
// one, never a short or empty one: the bytes go to a temporary file beside it, which is flushed
// to disk and then renamed over the target.
#include <cstddef>
#include <string>

namespace platform {

// False when the temporary file cannot be written or renamed; the old file then stays as it was.
bool ReplaceFileAtomically(const std::string& path, const void* data, size_t length);

}  // namespace platform
