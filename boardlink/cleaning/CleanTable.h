#pragma once
// The cleaning procedures and their stored form in the settings image: from byte 1100, per
// procedure a 4-byte little-endian step count and its 11-byte step records. A field that would
// cover byte 2289 or 2290 goes 1710 bytes further on, clear of the settings held there.
#include <span>
#include <vector>

#include "boardlink/cleaning/CleanStep.h"

using CleanProcedure = std::vector<CleanStep>;
using CleanProcedureTable = std::vector<CleanProcedure>;

constexpr int kCleanTableStart = 1100;
constexpr int kCleanImageSize = 9728;
constexpr int kCleanReservedShift = 1710;
constexpr int kCleanMaxSteps = 99;
constexpr int kCleanCountSize = 4;

// Where a field of `length` bytes that would start at p is stored.
int PlaceCleanField(int p, int length);

struct CleanTableRange {
    int begin;  // first byte
    int end;    // one past the last byte
};

enum class CleanTableStatus {
    Ok,
    TooManySteps,  // a procedure holds more steps than a stored count allows
    TooLarge,      // the table would reach past the end of the image
};

struct CleanTableWrite {
    CleanTableStatus status = CleanTableStatus::Ok;
    std::vector<CleanTableRange> ranges;  // the bytes written, for the board write
};

// Encodes the whole table into the image. A table that the stored form cannot hold is refused
// and the image is left as it was. Bytes behind the table's end keep what they held.
CleanTableWrite EncodeCleanTable(CleanProcedureTable& table, std::span<uint8_t> image);
