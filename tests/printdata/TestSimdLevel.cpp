/*
 * Picks the SIMD level from the environment once, during static initialization, applies it as the
 * limit and keeps it for TestBaseLevel to return. An unset or unrecognised name gives Avx512, the
 * highest level named here.
 */
#include "TestSimdLevel.h"

#include <cstdlib>
#include <cstring>

namespace {

SimdLevel LevelFromEnvironment()
{
    const char* name = std::getenv("ZORVIK_TEST_SIMD_LEVEL");
    if (!name)
        return SimdLevel::Avx512;
    if (std::strcmp(name, "avx2") == 0)
        return SimdLevel::Avx2;
    if (std::strcmp(name, "sse2") == 0)
        return SimdLevel::Sse2;
    if (std::strcmp(name, "portable") == 0)
        return SimdLevel::Portable;
    return SimdLevel::Avx512;
}

// Set before the first test runs.
const SimdLevel g_base = [] {
    const SimdLevel level = LevelFromEnvironment();
    LimitSimdLevelForTest(level);
    return level;
}();

} // namespace

SimdLevel TestBaseLevel() { return g_base; }
