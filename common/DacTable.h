#pragma once
// The DAC voltage table (built-in resource 222): the output voltage of every DAC code 0..1024 the
// boards drive the printheads with. Loaded once, on first use, then only read.
#include <cstdint>
#include <map>

constexpr int kDacTableResource = 222;

// Fills both maps from the resource; later calls (also concurrent first ones) do nothing.
void LoadWaveTable();
// Code -> volts and volts -> code, filled by LoadWaveTable.
const std::map<int, double>& DacCodeToVolt();
const std::map<double, int>& DacVoltToCode();

// The volts of a code; 0.0 for a code the table lacks.
double WaveCodeToVoltage(int code);
// True when the table holds the code.
bool IsDacCode(int code);
// The code whose voltage is nearest; on a tie (within 1e-7) the lower voltage. 0 with no table.
uint16_t VoltageToWaveCode(double volts);
