#pragma once
// A 16-byte key that a setting may replace: 32 hex digits from an environment variable, or a
// setter. The caller keeps the lock and decides when the environment is read.
#include <cstdint>

struct KeySetting {
    bool set = false;
    uint8_t value[16] = {};

    // Reads the variable; not set when it is missing or not 32 hex digits.
    void Load(const char* environmentName);
    // A null key clears the setting.
    void Set(const uint8_t* key);
    // Copies the set key; false (key untouched) when none is set.
    bool CopyTo(uint8_t key[16]) const;
};

// A built-in key is kept as two halves, never whole: key = a XOR b.
void JoinKeyHalves(const uint8_t a[16], const uint8_t b[16], uint8_t key[16]);
