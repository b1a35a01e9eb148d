#pragma once
// Run-time CPU checks for the stages that have a wider SIMD path beside the portable one. The
// portable and SSE2 (the x86-64 baseline) paths are always built; a wider path is compiled with a
// target attribute and taken only when the CPU has the instructions.

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ZORVIK_X86_DISPATCH 1
#define ZORVIK_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))
#define ZORVIK_TARGET_AVX512 \
    __attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512dq,avx512vl,avx512vpopcntdq")))
#define ZORVIK_TARGET_GFNI \
    __attribute__((target("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,gfni")))
#endif
#if defined(__SSE2__) || defined(_M_X64)
#define ZORVIK_HAVE_SSE2 1
#endif

// Avx512: AVX-512 F, BW, DQ, VL and VPOPCNTDQ on top of AVX2. A stage without a path of a level
// takes its widest path below it.
enum class SimdLevel { Portable = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

// The widest level the CPU runs, lowered by a test's limit.
SimdLevel ActiveSimdLevel();
// Tests run every path on one machine: a limit below the CPU's level (Avx512 lifts the limit).
void LimitSimdLevelForTest(SimdLevel level);

// GFNI with AVX-512 VBMI, beside the Avx512 level: an 8 x 8 bit matrix is one instruction. True only
// while the active level is Avx512 (a lowered limit turns it off too) and no test has denied it.
bool GfniActive();
// Tests run the Avx512 level's paths with and without GFNI on one machine.
void AllowGfniForTest(bool allowed);
