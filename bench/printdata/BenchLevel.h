#pragma once
// The SIMD level the benchmark runs the engine at: the widest the CPU has, or one forced lower with
// --simd=avx2|sse2|portable (so a processor with AVX-512 and GFNI also measures the AVX2 paths the
// printer PCs take). Set once by main before any benchmark runs.

#include <string>

// "AVX-512+GFNI", "AVX-512", "AVX2", "SSE2" or "portable": the paths the stages take now.
std::string ActiveLevelName();
