/*
 * Applies AES in place to data buffers and PRN job headers. The key is fetched into a local array
 * for each operation, so a key replaced by a setter takes effect at the next call, and that copy
 * is wiped before returning. Headers are first checked for a plain start, since deciphering a
 * plain one would garble it.
 */
#include "common/DataCipher.h"

#include <cstring>

#include "common/AesEcb.h"
#include "common/CipherKeys.h"

namespace {

void Wipe(uint8_t* key) {
    // Volatile writes are kept even though the array is not read again.
    volatile uint8_t* p = key;
    for (int i = 0; i < 16; ++i) p[i] = 0;
}

using EcbFunction = int (*)(const uint8_t*, uint32_t, const uint8_t*, uint8_t*, uint32_t);

// Runs every whole 16-byte block of the buffer through `ecb` in place with the data key; a shorter
// tail stays as it is.
void WithDataKey(uint8_t* buffer, int length, EcbFunction ecb) {
    if (buffer == nullptr || length < 16) return;
    uint8_t key[16];
    GetDataKey(key);
    // With length 40, the blocks at 0 and 16 are processed and the last 8 bytes stay as they are.
    for (int off = 0; off + 16 <= length; off += 16) ecb(key, 16, buffer + off, buffer + off, 16);
    Wipe(key);
}

}  // namespace

void AesEncryptBuffer(uint8_t* buffer, int length) { WithDataKey(buffer, length, AesEncryptEcb); }

void AesDecryptBuffer(uint8_t* buffer, int length) { WithDataKey(buffer, length, AesDecryptEcb); }

void DecryptPrnHeader(uint8_t* header) {
    uint8_t key[16];
    GetPrnHeaderKey(key);
    // A null header is passed on as null instead of being offset, which leaves the argument check
    // to AesDecryptEcb.
    for (int off = 0; off < 80; off += 16)
        AesDecryptEcb(key, 16, header ? header + off : nullptr, header ? header + off : nullptr, 16);
    Wipe(key);
}

void DecryptPrnHeaderIfNeeded(uint8_t* header) {
    if (header == nullptr) return;
    static const char* const kPlainMagics[] = {"VKDR", "DUZI", "fyft"};
    // Assembled byte by byte, so the comparison does not depend on the machine's byte order or on
    // alignment.
    const uint32_t first = uint32_t(header[0]) | (uint32_t(header[1]) << 8) | (uint32_t(header[2]) << 16) |
                           (uint32_t(header[3]) << 24);
    if (first == 0x5555) return;
    for (const char* magic : kPlainMagics)
        if (std::memcmp(header, magic, 4) == 0) return;
    DecryptPrnHeader(header);
}
