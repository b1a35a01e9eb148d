#pragma once
// Pixel routines of the converters. Pixels are numbered in line order, the first in the two most
// significant bits of the first byte.
#include <cstdint>

// The eight 1-bit pixels of `source` (most significant first) become eight 2-bit pixels: a set
// bit gives levels[1], a clear bit levels[0]. The first four pixels fill out[0].
void ExpandBitsTo2Bit(uint8_t source, uint8_t out[2], const uint8_t levels[2]);

// Twelve columns of two rows p and q (three bytes each) become eight columns of three rows:
//   a:  p0 p2 p3 p5 | p6 p8 p9 p11
//   b:  p1 q1 p4 q4 | p7 q7 p10 q10
//   cc: q0 q2 q3 q5 | q6 q8 q9 q11
void RepackTripletRow(const uint8_t p[3], const uint8_t q[3], uint8_t a[2], uint8_t b[2], uint8_t cc[2]);

// Row `row` (0..2) of the twelve pixels of three bytes: pixel n goes to row n mod 3, column n / 3.
uint8_t RepackTripletByte(const uint8_t bytes[3], int row);
