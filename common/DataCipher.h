#pragma once
// Enciphering of our own data files and of PRN job headers with the built-in
// keys of CipherKeys.h (AES-128, ECB, in place, no padding).

#include <cstdint>

// Whole 16-byte blocks with the data key; a tail under 16 bytes stays as is.
void AesEncryptBuffer(uint8_t* buffer, int length);
void AesDecryptBuffer(uint8_t* buffer, int length);

// Deciphers the first 80 bytes (five blocks) with the PRN header key.
void DecryptPrnHeader(uint8_t* header);

// Headers starting with 55 55 00 00, "VKDR", "DUZI" or "fyft" are plain and
// stay as they are; any other start means an enciphered header. The header
// holds at least 80 bytes. Call it before looking at any header field.
void DecryptPrnHeaderIfNeeded(uint8_t* header);
