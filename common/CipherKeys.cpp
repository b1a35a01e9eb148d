/*
 * Hands out two 16-byte keys from one process-wide state guarded by a mutex. A getter first makes
 * sure the environment settings have been read, then copies the first key available: its own
 * setting, for the header key next the data key, and finally the built-in value. The setters
 * replace a setting under the same lock, so a getter sees either the old or the new key whole.
 */
#include "common/CipherKeys.h"

#include <cstring>
#include <mutex>

#include "common/KeySetting.h"

namespace {

// The built-in value is the XOR of two halves, so it is never stored whole.
const uint8_t kPartA[16] = {0xb8, 0x8a, 0xda, 0xa4, 0xec, 0x49, 0x09, 0x55,
                            0x87, 0x6f, 0xe7, 0x3b, 0x9c, 0x5d, 0x63, 0x96};
const uint8_t kPartB[16] = {0x45, 0xaf, 0x49, 0x46, 0xc3, 0x02, 0x6d, 0xb4,
                            0xc6, 0x7c, 0x2e, 0xab, 0xc3, 0xf4, 0x09, 0xce};

struct KeyState {
    std::mutex lock;
    bool loaded = false;
    KeySetting data;
    KeySetting header;
};

KeyState& State() {
    // Created on first use, which C++ makes safe among threads.
    static KeyState state;
    return state;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Caller holds the lock.
void LoadOnce(KeyState& s) {
    if (s.loaded) return;
    // LoadOnce must not take the lock itself, as std::mutex is not re-entrant.
    s.loaded = true;
    s.data.Load("ZORVIK_DATA_KEY");
    s.header.Load("ZORVIK_PRN_HEADER_KEY");
}

}  // namespace

bool ParseKeyHex(const char* text, uint8_t key[16]) {
    if (text == nullptr || std::strlen(text) != 32) return false;
    uint8_t tmp[16];
    // Digits are collected in tmp so that a bad one late in the text leaves key untouched; "7F"
    // gives 7 * 16 + 15 = 127.
    for (int i = 0; i < 16; ++i) {
        const int hi = HexDigit(text[2 * i]);
        const int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        tmp[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    std::memcpy(key, tmp, 16);
    return true;
}

void GetDataKey(uint8_t key[16]) {
    KeyState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    LoadOnce(s);
    if (!s.data.CopyTo(key)) JoinKeyHalves(kPartA, kPartB, key);
}

void GetPrnHeaderKey(uint8_t key[16]) {
    KeyState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    LoadOnce(s);
    // The order of the tests is the order of precedence; the data key is consulted only if the
    // header has no key of its own.
    if (!s.header.CopyTo(key) && !s.data.CopyTo(key)) JoinKeyHalves(kPartA, kPartB, key);
}

void SetDataKey(const uint8_t* key) {
    KeyState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Marks the environment as read, so that a later LoadOnce cannot replace the key set here.
    s.loaded = true;
    s.data.Set(key);
}

void SetPrnHeaderKey(const uint8_t* key) {
    KeyState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.loaded = true;
    s.header.Set(key);
}
