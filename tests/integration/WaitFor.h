#pragma once
// Polls a condition that the link's threads or the board make true.
#include <chrono>
#include <thread>

// True as soon as pred() holds; false when it still does not after `seconds`.
template <class Pred>
bool WaitFor(Pred pred, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}
