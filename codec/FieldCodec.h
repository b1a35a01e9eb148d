#pragma once
// Bit-level placement of one parameter's field in a frame, shared by decoding and encoding.
#include <cstddef>
#include <cstdint>

#include "codec/CodecTypes.h"

namespace codec {

// Register width in bits for a field of 1..8 bytes: 8, 16, 32, 32, 64, 64, 64, 64.
int RegisterWidth(int byteCount);

// Mirrors bits low..high of word to 63-p; every other bit of the result is 0.
uint64_t ReverseBits(uint64_t word, int low, int high);

// True when every byte the field touches (its bytes and its sign flag byte) lies in frame[0, limit).
bool FieldFits(const _ParameterDescriptor& d, std::size_t limit);

// Builds the field's register from the frame (byte order 2 already mirrored).
uint64_t ReadRegister(const _ParameterDescriptor& d, const uint8_t* frame);

// Extracts the unsigned field value (register bits low..high, shifted down).
uint64_t ExtractField(const _ParameterDescriptor& d, const uint8_t* frame);

// Clears the frame bits under the field; the sign flag is not touched.
void ClearField(const _ParameterDescriptor& d, uint8_t* frame);

// ORs the low bit-count bits of value into the field's bits of the frame.
void PackField(const _ParameterDescriptor& d, uint64_t value, uint8_t* frame);

// Sign-extends the low `bits` bits.
int64_t SignExtend(uint64_t value, int bits);

// Conversions toward zero that saturate instead of overflowing (NaN gives 0).
int64_t TruncToInt64(double v);
uint64_t TruncToUint64(double v);
int32_t TruncToInt32(double v);
// Nearest integer, halves away from zero, saturating.
int64_t RoundToInt64(double v);

uint64_t DoubleBits(double v);
double BitsDouble(uint64_t bits);
uint64_t FloatBits(float v);        // zero-extended to 64 bits
float BitsFloat(uint64_t bits);     // from the low 32 bits

}  // namespace codec
