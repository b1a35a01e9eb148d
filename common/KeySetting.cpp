/*
 * Holds an optional 16-byte key with a flag that says whether it counts; CopyTo consults the flag
 * before handing out bytes.
 */
#include "common/KeySetting.h"

#include <cstdlib>
#include <cstring>

#include "common/CipherKeys.h"

void KeySetting::Load(const char* environmentName)
{
    set = ParseKeyHex(std::getenv(environmentName), value);
}

void KeySetting::Set(const uint8_t* key)
{
    set = key != nullptr;
    if (key)
        std::memcpy(value, key, 16);
}

bool KeySetting::CopyTo(uint8_t key[16]) const
{
    if (!set)
        return false;
    std::memcpy(key, value, 16);
    return true;
}

void JoinKeyHalves(const uint8_t a[16], const uint8_t b[16], uint8_t key[16])
{
    // Each byte is read before it is written, so key may be the same array as either half.
    for (int i = 0; i < 16; ++i)
        key[i] = a[i] ^ b[i];
}
