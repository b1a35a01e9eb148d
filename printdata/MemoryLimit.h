#pragma once
// Buffers sized from outside input (file headers, streamed headers) are refused when they could
// never fit the machine, rather than letting the allocation abort the program.
#include <cstdint>

// True when `bytes` does not exceed the machine's physical memory.
bool FitsInMemory(uint64_t bytes);

// Memory a new allocation can have now: the kernel's estimate of available memory, lowered to
// what the process's memory control group still allows; the physical memory when neither is
// known.
uint64_t AvailableMemoryBytes();
