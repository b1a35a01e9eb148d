/*
 * Detects the SIMD level and GFNI support once each, then combines the cached results with
 * adjustable atomic limits on each query, so a limit can change after detection.
 */
#include "printdata/CpuFeatures.h"

#include <algorithm>
#include <atomic>

namespace {

SimdLevel CpuLevel()
{
#ifdef ZORVIK_X86_DISPATCH
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt")) {
        // One missing AVX-512 subset is enough to drop the CPU to Avx2.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq")
            && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vpopcntdq"))
            return SimdLevel::Avx512;
        return SimdLevel::Avx2;
    }
#endif
#ifdef ZORVIK_HAVE_SSE2
    return SimdLevel::Sse2;
#else
    return SimdLevel::Portable;
#endif
}

std::atomic<int> g_limit{static_cast<int>(SimdLevel::Avx512)};
std::atomic<bool> g_gfniAllowed{true};

bool CpuGfni()
{
#ifdef ZORVIK_X86_DISPATCH
    return __builtin_cpu_supports("gfni") && __builtin_cpu_supports("avx512vbmi");
#else
    return false;
#endif
}

} // namespace

SimdLevel ActiveSimdLevel()
{
    static const SimdLevel cpu = CpuLevel();
    // Enum values rise with vector width, so the minimum picks the narrower level: an Avx2 CPU (2)
    // under the Avx512 limit (3) stays at 2.
    return static_cast<SimdLevel>(std::min(static_cast<int>(cpu), g_limit.load(std::memory_order_relaxed)));
}

void LimitSimdLevelForTest(SimdLevel level) { g_limit = static_cast<int>(level); }

bool GfniActive()
{
    static const bool cpu = CpuGfni();
    return cpu && ActiveSimdLevel() == SimdLevel::Avx512 && g_gfniAllowed.load(std::memory_order_relaxed);
}

void AllowGfniForTest(bool allowed) { g_gfniAllowed = allowed; }
