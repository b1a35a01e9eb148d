#pragma once
// The two built-in 16-byte keys: the data key (AesEncryptBuffer /
// AesDecryptBuffer) and the PRN header key (DecryptPrnHeader).
//
// The keys only obscure our files; they protect nothing. Each can be replaced
// by a setting: the environment variables ZORVIK_DATA_KEY and
// ZORVIK_PRN_HEADER_KEY (32 hex digits), read on first use, or the setters
// below. The PRN header key follows the data key unless it is set on its own,
// so headers that we encipher with the data key read back by default.
// Keys are never logged.

#include <cstdint>

void GetDataKey(uint8_t key[16]);
void GetPrnHeaderKey(uint8_t key[16]);

// A null key goes back to the built-in value (the environment is not read again).
void SetDataKey(const uint8_t* key);
void SetPrnHeaderKey(const uint8_t* key);

// Parses 32 hex digits into key; false (key unchanged) for any other text.
bool ParseKeyHex(const char* text, uint8_t key[16]);
