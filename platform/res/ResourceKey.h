#pragma once
// Scrambling of built-in resources: byte i moves up by key byte (i mod 16),
// modulo 256. The build scrambles with the same key that the program uses to
// unscramble, so the key stays built in. It only keeps our own resources from
// being read as plain text in the program file; it is no protection.

#include <cstddef>
#include <cstdint>

namespace platform::res {

inline uint8_t ResourceKeyByte(size_t i) {
    static const uint8_t kKey[16] = {0xd6, 0x35, 0x19, 0x17, 0xa9, 0x6d, 0x52, 0x51,
                                     0x81, 0xe6, 0xa4, 0x08, 0xef, 0x00, 0xca, 0x04};
    return kKey[i % 16];
}

inline void ScrambleBytes(uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(bytes[i] + ResourceKeyByte(i));
}

inline void UnscrambleBytes(uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(bytes[i] - ResourceKeyByte(i));
}

}  // namespace platform::res
