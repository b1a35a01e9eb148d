#pragma once
// Starts of the voltage test (1183 direction 1, 1184 direction 0) and the voltage adjustment
// (1187): a worker reads the file and builds the pattern, then starts the pattern thread. While it
// runs the pattern gate counts it as in use, so a second request is refused.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CQuenlo;
class PatternPrinter;

class VoltageTestWorker {
public:
    VoltageTestWorker() = default;
    ~VoltageTestWorker() { Join(); }
    VoltageTestWorker(const VoltageTestWorker&) = delete;
    VoltageTestWorker& operator=(const VoltageTestWorker&) = delete;

    void Start(std::function<void()> work);
    bool IsRunning() const { return running_.load(); }
    void Join();

private:
    std::mutex threadLock_;
    std::thread thread_;  // under threadLock_
    std::atomic<bool> running_{false};
};

void StartVoltageTestPrint(CQuenlo& window, PatternPrinter& printer, VoltageTestWorker& worker, int testIndex,
                           uint32_t direction);
void StartVoltageAdjustPrint(CQuenlo& window, PatternPrinter& printer, VoltageTestWorker& worker, int testIndex);
