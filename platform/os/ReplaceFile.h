#pragma once
// Replaces a file's contents so that a crash at any moment leaves either the old file or the new
// one, never a short or empty one: the bytes go to a temporary file beside it, which is flushed
// to disk and then renamed over the target.
#include <cstddef>
#include <string>

namespace platform {

// False when the temporary file cannot be written or renamed; the old file then stays as it was.
// The temporary file is "<path>.<process id>.tmp".
bool ReplaceFileAtomically(const std::string& path, const void* data, size_t length);

// Keeps the file's present bytes under `copy` (an older copy is replaced in one rename): a second
// link to the same file where the file system has them, else a copy made as above, else the file
// itself renamed to `copy`. A later ReplaceFileAtomically of `path` then leaves the copy as it is.
// False when none of the three could be done.
bool KeepFileAs(const std::string& path, const std::string& copy);

// Removes the temporaries "<name>.<process id>.tmp" that ReplaceFileAtomically left in `folder`
// when its process was killed: those of a process that no longer runs, and this process's own
// (its id was reused). Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace platform
