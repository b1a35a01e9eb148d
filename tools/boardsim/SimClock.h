#pragma once
// Time source of the simulated board: seconds on a monotonic clock. Tests pass a fake one.
#include <chrono>
#include <functional>

using SimClock = std::function<double()>;

inline SimClock SteadySimClock()
{
    const auto start = std::chrono::steady_clock::now();
    return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}
