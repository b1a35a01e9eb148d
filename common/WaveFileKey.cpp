/*
 * Keeps one optional key setting behind a mutex: the getter loads it from the environment on its
 * first call and falls back to the built-in key, while the setter replaces it.
 */
#include "common/WaveFileKey.h"

#include <mutex>

#include "common/KeySetting.h"

namespace {

// Assembled at run time from two halves, never stored whole.
const uint8_t kPartA[16] = {0x3c, 0x91, 0x5e, 0x07, 0xd2, 0x48, 0xa6, 0x1f,
                            0x70, 0xbb, 0x29, 0xe4, 0x8d, 0x13, 0xc5, 0x6a};
const uint8_t kPartB[16] = {0x6d, 0x24, 0xf8, 0x93, 0x1e, 0xc7, 0x05, 0x5b,
                            0xa2, 0x4e, 0x97, 0x30, 0xfb, 0x68, 0x81, 0xd9};

struct KeyState {
    std::mutex lock;
    bool loaded = false;
    KeySetting key;
};

KeyState& State() {
    static KeyState state;
    return state;
}

}  // namespace

void GetWaveFileKey(uint8_t key[16]) {
    KeyState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) {
        s.loaded = true;
        s.key.Load("ZORVIK_WAVE_FILE_KEY");
    }
    if (!s.key.CopyTo(key)) JoinKeyHalves(kPartA, kPartB, key);
}

void SetWaveFileKey(const uint8_t* key) {
    KeyState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Marks the setting as loaded so that a later GetWaveFileKey does not read the environment
    // over it.
    s.loaded = true;
    s.key.Set(key);
}
