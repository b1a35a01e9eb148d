/*
 * Converts tables between the word map and the 512-byte block and computes or tests the check
 * byte, with map reads going through WaveWord so that gaps have a defined value.
 */
#include "common/Waveform.h"

#include "common/Crc.h"

uint16_t WaveWord(const Waveform& wave, int index, uint16_t missing) {
    if (index < 0 || index >= kWaveWords) return missing;
    const auto it = wave.find(uint16_t(index));
    return it == wave.end() ? missing : it->second;
}

Waveform FilledWaveform(uint16_t value) {
    Waveform wave;
    for (int i = 0; i < kWaveWords; ++i) wave[uint16_t(i)] = value;
    return wave;
}

WaveBlock WaveformToBlock(const Waveform& wave) {
    WaveBlock block{};
    for (int i = 0; i < kWaveWords; ++i) {
        const uint16_t w = WaveWord(wave, i);
        block[size_t(2 * i)] = uint8_t(w >> 8);
        block[size_t(2 * i + 1)] = uint8_t(w & 0xFF);
    }
    return block;
}

Waveform WaveformFromBlock(const uint8_t* block) {
    Waveform wave;
    for (int i = 0; i < kWaveWords; ++i) wave[uint16_t(i)] = uint16_t((block[2 * i] << 8) | block[2 * i + 1]);
    return wave;
}

uint16_t ComputeWaveCheckWord(const Waveform& wave) {
    WaveBlock block = WaveformToBlock(wave);
    // The check word returned has 0xFF as its high byte, so the CRC must cover 0xFF there whatever
    // word 255 holds now; otherwise IsWaveCheckValid could fail once the word is stored.
    block[510] = 0xFF;
    return uint16_t(0xFF00 | Crc8(block.data(), 511));
}

bool IsWaveCheckValid(const Waveform& wave) {
    const WaveBlock block = WaveformToBlock(wave);
    return Crc8(block.data(), 511) == block[511];
}

bool IsWaveBlockValid(const uint8_t* block) { return Crc8(block, kWaveBlockBytes) == 0; }
