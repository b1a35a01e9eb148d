// Entry of bench_printdata: takes --simd=LEVEL (avx512, avx2, sse2, portable; also the environment
// variable ZORVIK_BENCH_SIMD) before Google Benchmark reads the rest of the command line.
#include "BenchLevel.h"

#include "printdata/CpuFeatures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string ActiveLevelName()
{
    // Asks for the level at the time of the call, so after ForceLevel the name reflects the limit
    // set there.
    switch (ActiveSimdLevel()) {
    case SimdLevel::Portable: return "portable";
    case SimdLevel::Sse2: return "SSE2";
    case SimdLevel::Avx2: return "AVX2";
    case SimdLevel::Avx512: return GfniActive() ? "AVX-512+GFNI" : "AVX-512";
    }
    return "?";
}

namespace {

// Returns false only for an unknown name. A known level the CPU can't reach gets a warning and
// still returns true, so the benchmarks run at the lower level.
bool ForceLevel(const char* name)
{
    struct Named {
        const char* name;
        SimdLevel level;
    };
    const Named levels[] = {{"avx512", SimdLevel::Avx512}, {"avx2", SimdLevel::Avx2}, {"sse2", SimdLevel::Sse2},
                            {"portable", SimdLevel::Portable}};
    for (const Named& n : levels)
        if (std::strcmp(name, n.name) == 0) {
            LimitSimdLevelForTest(n.level);
            // The limit only caps the level, so compare what is now active: avx512 on an AVX2
            // machine prints "runs at most AVX2".
            if (ActiveSimdLevel() != n.level)
                std::fprintf(stderr, "--simd=%s: this CPU runs at most %s\n", name, ActiveLevelName().c_str());
            return true;
        }
    std::fprintf(stderr, "--simd: one of avx512, avx2, sse2, portable (got \"%s\")\n", name);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    // The environment gives the default; a --simd= argument replaces it, and the last one wins.
    const char* forced = std::getenv("ZORVIK_BENCH_SIMD");
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--simd=", 7) == 0)
            forced = argv[i] + 7;
        else
            rest.push_back(argv[i]);
    }
    // An empty value forces nothing, so a bare --simd= also cancels the environment variable.
    if (forced && *forced && !ForceLevel(forced))
        return 2;
    // Counted before the terminating null is added, as argc doesn't include argv[argc].
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    benchmark::Initialize(&restCount, rest.data());
    // --simd= was left out of rest above, otherwise it would be rejected here as unknown.
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    benchmark::AddCustomContext("simd_level", ActiveLevelName());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
