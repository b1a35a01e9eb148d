#pragma once
// The 16-byte key of enciphered waveform files (".wfm"). Every writer and reader of these files
// uses this one value. The built-in value can be replaced by a setting: the environment variable
// ZORVIK_WAVE_FILE_KEY (32 hex digits), read on first use, or the setter. Never logged.
#include <cstdint>

void GetWaveFileKey(uint8_t key[16]);
// A null key goes back to the built-in value.
void SetWaveFileKey(const uint8_t* key);
