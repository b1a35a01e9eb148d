#pragma once
// AES-128 in ECB mode: plain functions around one expanded key schedule.
// Every 16-byte block is enciphered on its own; nothing is chained or padded.

#include <cstdint>

// 44 words of round keys for enciphering (column words, key bytes packed most
// significant byte first), then the same 11 round keys in reverse order.
struct AesKeySchedule {
    uint32_t encKey[44];
    uint32_t decKey[44];
};
static_assert(sizeof(AesKeySchedule) == 352, "AesKeySchedule is 88 words");

// Fills the schedule from a 16-byte key. Returns 0, or -1 (with a message on
// stdout) for a null argument or a key length other than 16.
int keyExpansion(const uint8_t* key, uint32_t keyLen, AesKeySchedule* schedule);

// Encipher / decipher len bytes (a multiple of 16) from in to out; in and out
// may be the same buffer. Keys up to 16 bytes are zero-filled to 16.
// Return 0, or -1 with a message on stdout for bad arguments.
int AesEncryptEcb(const uint8_t* key, uint32_t keyLen, const uint8_t* in, uint8_t* out, uint32_t len);
int AesDecryptEcb(const uint8_t* key, uint32_t keyLen, const uint8_t* in, uint8_t* out, uint32_t len);
