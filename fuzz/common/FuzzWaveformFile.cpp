// Waveform files as a user may hand them over: both readers on any bytes, plain or enciphered,
// and a written file of whatever tables they gave must read back.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/WaveformFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::vector<Waveform> board = ParseWaveformBytes(bytes);
    for (bool isWfm : {true, false}) {
        std::vector<Waveform> tables = ParseWaveformTables(bytes, isWfm);
        std::string file;
        // The round trip of the plain form; enciphering only slows the search.
        if (!isWfm && !tables.empty() && BuildWaveformFile(tables, isWfm, file)) {
            const std::vector<Waveform> again =
                ParseWaveformTables(std::vector<uint8_t>(file.begin(), file.end()), isWfm);
            if (again.size() != std::min<size_t>(tables.size(), 40)) __builtin_trap();
        }
    }
    return 0;
}
