// The simulated head board: per-head temperature readings and the CRC state of the waveform
// region that the board reports as "HB_crc_err".
#include "tools/boardsim/BoardSim.h"

#include "common/Crc.h"

namespace {

constexpr uint32_t kCrcAt = 10232;
constexpr uint32_t kWordsAt = 10240;
constexpr int kWordCount = 1280;

} // namespace

void BoardSim::SetHeadTemperatureReading(int head, uint16_t reading)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (head >= 0 && head < 8)
        headReadings_[head] = reading;
}

uint16_t BoardSim::TemperatureReadingFor(int head) const
{
    if (head >= 0 && head < 8 && headReadings_[head] >= 0)
        return uint16_t(headReadings_[head]);
    return config_.temperatureReading;
}

bool BoardSim::HeadBoardCrcError() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!config_.headBoardCrc)
        return false;
    // The words are stored big-endian; the sum is taken over them in little-endian order.
    uint8_t words[kWordCount * 2];
    for (int i = 0; i < kWordCount; ++i) {
        words[2 * i] = memory_.ReadEeprom(kWordsAt + 2 * i + 1);
        words[2 * i + 1] = memory_.ReadEeprom(kWordsAt + 2 * i);
    }
    uint32_t stored = 0;
    for (int i = 3; i >= 0; --i)
        stored = stored << 8 | memory_.ReadEeprom(kCrcAt + uint32_t(i));
    return Crc32(0, words, sizeof words) != stored;
}
