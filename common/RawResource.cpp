/*
 * Hands out private heap copies of built-in resources. The numeric overload turns its id into text
 * and calls the other one, which does the lookup, the copy and the optional unscrambling.
 */
#include "common/RawResource.h"

#include <climits>
#include <cstring>
#include <string>

#include "platform/res/Resources.h"

std::unique_ptr<unsigned char[]> LoadRawResource(int id, int& length, bool unscramble) {
    return LoadRawResource(std::to_string(id), length, unscramble);
}

std::unique_ptr<unsigned char[]> LoadRawResource(std::string_view id, int& length, bool unscramble) {
    const auto found = platform::res::FindResource(id);
    // The upper limit exists because the size is reported through an int. Returning here leaves
    // length as the caller set it.
    if (!found || found->size == 0 || found->size > size_t(INT_MAX)) return nullptr;
    auto copy = std::make_unique<unsigned char[]>(found->size);
    std::memcpy(copy.get(), found->bytes, found->size);
    // Unscrambling rewrites bytes in place, so it works on the copy and leaves the embedded
    // resource as stored for the next call.
    if (unscramble) platform::res::UnscrambleBytes(copy.get(), found->size);
    length = int(found->size);
    return copy;
}
