/*
 * Converts voltage ramps to 16-bit table words and back, enforcing the voltage and slope limits in
 * both directions. A table is laid out as header words, marker words, then groups of four segment
 * words, with 0xFFFF after the last. Reading runs SplitTableWords and then DecodeWaveSegments;
 * writing goes through FillImage, which both the digest and the final table use, so the two agree
 * on markers and segments.
 */
#include "waveform/WaveSegments.h"

#include <cmath>

#include "common/DacTable.h"
#include "common/Md5.h"
#include "common/WaveformFile.h"

namespace {

// Slopes are DAC codes per time unit. A rise of 100 codes in 50 units is 2 per unit, stored as 2 *
// 2097152 = 0x00400000: low word 0, high word 0x0040.
constexpr double kSlopeScale = 2097152.0;  // 21 fractional bits
constexpr uint16_t kEnd = 0xFFFF;

}  // namespace

const char* WaveCheckText(WaveCheck check) {
    switch (check) {
        case WaveCheck::UnknownVoltage: return "波形含有未知电压值";
        case WaveCheck::VoltageTooHigh: return "波形含有大于限定电压值";
        case WaveCheck::SlopeTooHigh: return "波形含有大于限定斜率值";
        case WaveCheck::TooManySegments: return kWaveTooManySegmentsText;
        case WaveCheck::Ok: break;
    }
    return "";
}

uint16_t WaveUnitsWord(double units) {
    if (!std::isfinite(units)) return 0;
    // The low 16 bits of the whole number, without an out-of-range conversion.
    double low = std::fmod(std::trunc(units), 65536.0);
    // fmod keeps the sign, so -1 becomes 65535 here; 65537.9 gives 1.
    if (low < 0) low += 65536.0;
    return uint16_t(low);
}

WaveCheck CheckWaveSegment(const WaveSegment& s) {
    if (s.startVoltage > kMaxWaveVoltage || s.endVoltage > kMaxWaveVoltage) return WaveCheck::VoltageTooHigh;
    const double rise = std::fabs(s.startVoltage - s.endVoltage);
    if (rise == 0) return WaveCheck::Ok;
    // The negated test also catches a NaN length. For example, 10 V in 5 units is 0.4 us, or 25
    // V/us, and passes; in 3 units it is about 41.7 V/us and fails.
    if (!(s.duration > 0) || rise / (s.duration / kWaveUnitsPerMicrosecond) > kMaxWaveSlope)
        return WaveCheck::SlopeTooHigh;
    return WaveCheck::Ok;
}

void EncodeWaveSegment(const WaveSegment& s, uint16_t words[4]) {
    const uint16_t start = VoltageToWaveCode(s.startVoltage);
    const uint16_t end = VoltageToWaveCode(s.endVoltage);
    uint32_t slope = 0;
    // Voltages that map to the same code get slope 0, and a zero length never reaches the
    // division.
    if (start != end && s.duration > 0) {
        const double magnitude = std::trunc(std::fabs(double(end) - double(start)) * kSlopeScale / s.duration);
        // Low 32 bits of the whole number, without an out-of-range conversion.
        slope = uint32_t(std::fmod(magnitude, 4294967296.0));
    }
    if (end < start) slope |= 0x80000000u;
    words[0] = start;
    words[1] = WaveUnitsWord(s.duration);
    words[2] = uint16_t(slope & 0xFFFF);
    words[3] = uint16_t(slope >> 16);
}

WaveCheck DecodeWaveSegments(const std::vector<uint16_t>& words, std::vector<WaveSegment>& out) {
    for (size_t g = 0; g + 3 < words.size(); g += 4) {
        const uint16_t w0 = words[g], w1 = words[g + 1];
        if (!IsDacCode(w0)) return WaveCheck::UnknownVoltage;
        const double start = WaveCodeToVoltage(w0);
        const uint32_t slope = (uint32_t(words[g + 3]) << 16) | words[g + 2];
        const bool falling = (slope & 0x80000000u) != 0;
        const double steps = double(slope & 0x7FFFFFFFu) * w1 / kSlopeScale;
        // Rounding to nearest undoes the truncation of the encoder: 10 codes in 3 units are stored
        // as 6990506, which gives back 9.999999 steps and so 10.
        const long n = long(std::floor(steps + 0.5));
        long endCode = falling ? long(w0) - n : long(w0) + n;
        // The next segment's start code replaces the computed end, so neighbours join without a
        // gap and the slope decides the end voltage only for the last segment.
        if (g + 4 < words.size()) endCode = words[g + 4];
        if (!IsDacCode(int(endCode))) return WaveCheck::UnknownVoltage;
        const WaveSegment segment{start, WaveCodeToVoltage(int(endCode)), double(w1)};
        const WaveCheck check = CheckWaveSegment(segment);
        if (check != WaveCheck::Ok) return check;
        out.push_back(segment);
    }
    return WaveCheck::Ok;
}

bool SplitTableWords(const Waveform& wave, int headerWords, EditorTableWords& table) {
    if (table.header.size() < size_t(headerWords)) table.header.resize(size_t(headerWords), 0);
    table.markers.clear();
    table.segmentWords.clear();
    // Word 255 is the check word, never a segment word.
    for (int i = 0; i < kWaveWords - 1; ++i) {
        const uint16_t value = WaveWord(wave, i, kEnd);
        if (i < headerWords) {
            if (value != kEnd) table.header[size_t(i)] = value;
        } else if (i < headerWords + kWaveMarkerWords) {
            // The set sorts the markers and merges duplicates, so their order in the table is not
            // kept.
            if (value != kEnd) table.markers.insert(value);
        } else {
            // 0xFFFF ends the table only at a group boundary; inside a group it is an ordinary
            // length or slope word.
            if (value == kEnd && table.segmentWords.size() % 4 == 0) break;
            table.segmentWords.push_back(value);
        }
    }
    return table.segmentWords.size() % 4 == 0;
}

namespace {

// The words of a slot from word 0: header (per `imageHeader`), markers, segments, 0xFFFF after.
WaveCheck FillImage(std::array<uint16_t, kWaveWords>& image, int h, const std::set<double>& markers,
                    const std::vector<WaveSegment>& segments) {
    // This check comes before any write, since the loops below index the image without a further
    // bound for segments.
    if (segments.size() > size_t(WaveSegmentCapacity(h))) return WaveCheck::TooManySegments;
    int index = h;
    for (double m : markers) {
        if (index >= h + kWaveMarkerWords) break;
        image[size_t(index++)] = WaveUnitsWord(m);
    }
    while (index < h + kWaveMarkerWords) image[size_t(index++)] = kEnd;
    for (const WaveSegment& s : segments) {
        const WaveCheck check = CheckWaveSegment(s);
        if (check != WaveCheck::Ok) return check;
        EncodeWaveSegment(s, &image[size_t(index)]);
        index += 4;
    }
    return WaveCheck::Ok;
}

}  // namespace

bool ComputeWaveDigest(const std::set<double>& markers, const std::vector<WaveSegment>& segments,
                       std::vector<int32_t>& header) {
    const int h = int(header.size());
    if (h != kWfmHeaderWords) return false;
    std::array<uint16_t, kWaveWords> image{};
    // Only header words 6 to 9 enter the digest. Words 4 and 5, where the digest itself is stored,
    // stay 0 in the image, so computing it again gives the same result.
    for (int i = 6; i <= 9; ++i) image[size_t(i)] = uint16_t(header[size_t(i)]);
    if (FillImage(image, h, markers, segments) != WaveCheck::Ok) return false;
    // The image began as zeros, so the tail is set to 0xFFFF to match what SlotToWaveform
    // produces.
    for (size_t i = size_t(h + kWaveMarkerWords) + 4 * segments.size(); i < image.size(); ++i) image[i] = kEnd;
    uint8_t bytes[kWaveBlockBytes];
    for (int i = 0; i < kWaveWords; ++i) {
        // Low byte first, whatever the byte order of the host.
        bytes[2 * i] = uint8_t(image[size_t(i)] & 0xFF);
        bytes[2 * i + 1] = uint8_t(image[size_t(i)] >> 8);
    }
    MD5 md5;
    md5.Update(bytes, sizeof bytes);
    const uint32_t d = md5.DigestWord(0);
    // The high half goes first: 0x12345678 is stored as 0x1234 and 0x5678.
    header[4] = int32_t(d >> 16);
    header[5] = int32_t(d & 0xFFFF);
    return true;
}

WaveCheck SlotToWaveform(const std::set<double>& markers, const std::vector<WaveSegment>& segments,
                         const std::vector<int32_t>& header, Waveform& wave) {
    // A header shorter than 20 words counts as none, and the markers then start at word 0.
    const int h = header.size() >= size_t(kWfmHeaderWords) ? kWfmHeaderWords : 0;
    std::array<uint16_t, kWaveWords> image;
    image.fill(kEnd);
    for (int i = 0; i < h; ++i) image[size_t(i)] = uint16_t(header[size_t(i)]);
    const WaveCheck check = FillImage(image, h, markers, segments);
    if (check != WaveCheck::Ok) return check;
    // The output is touched only after the checks pass, so a refused slot leaves `wave` as it was.
    wave.clear();
    for (int i = 0; i < kWaveWords; ++i) wave[uint16_t(i)] = image[size_t(i)];
    return WaveCheck::Ok;
}
