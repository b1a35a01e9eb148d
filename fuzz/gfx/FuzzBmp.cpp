// BMP files: whatever the bytes, the reader either refuses them or yields a picture that the writer
// stores and the reader gets back unchanged.
#include "platform/gfx/BmpFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto bitmap = platform::gfx::DecodeBmp(data, size);
    if (!bitmap)
        return 0;
    const auto bytes = platform::gfx::EncodeBmp(*bitmap);
    const auto again = platform::gfx::DecodeBmp(bytes.data(), bytes.size());
    if (!again || again->Width() != bitmap->Width() || again->Height() != bitmap->Height())
        std::abort();
    for (int y = 0; y < bitmap->Height(); ++y)
        if (std::memcmp(again->Row(y), bitmap->Row(y), size_t(bitmap->Width()) * 4) != 0)
            std::abort();
    return 0;
}
