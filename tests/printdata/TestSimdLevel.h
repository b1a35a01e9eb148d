#pragma once
// The SIMD level the test program runs at: the CPU's widest, or the lower one the environment
// variable ZORVIK_TEST_SIMD_LEVEL names (avx2, sse2, portable), so the whole-job tests also run on
// the paths a CPU without the wider instructions takes. Tests that walk every level put this one
// back when they end.
#include "printdata/CpuFeatures.h"

SimdLevel TestBaseLevel();
