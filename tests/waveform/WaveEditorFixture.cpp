/*
 * Builds wave tables word by word and works out their expected digests with OpenSSL, apart from
 * the editor's own digest code. Seg and Join produce segment words, DigestImage lays them out for
 * hashing, and WfmFixture puts the hash into the header before TableWords places everything and
 * adds the check word. The editor's slots are global, so ResetEditorSlots has to run between tests
 * to keep one from seeing another's data.
 */
#include "tests/waveform/WaveEditorFixture.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wave_editor_test {

void ResetEditorSlots() {
    ClearWaveSlots();
    for (auto& h : g_waveHeaders) h.clear();
    g_headTabSlots.clear();
    for (int i = 0; i < kWaveSlots; ++i) g_headTabSlots.push_back(i);
    g_currentHeadTab = 0;
}

std::array<uint16_t, 256> DigestImage(const std::vector<uint16_t>& vsd, const std::vector<uint16_t>& markers,
                                      const std::vector<uint16_t>& segmentWords) {
    // Words 0 to 5 and 10 to 19 stay zero, which keeps the user ID, the version and the digest
    // itself out of the hash.
    std::array<uint16_t, 256> image{};
    for (size_t i = 0; i < 4 && i < vsd.size(); ++i) image[6 + i] = vsd[i];
    for (size_t i = 0; i < 10; ++i) image[20 + i] = i < markers.size() ? markers[i] : 0xFFFF;
    size_t at = 30;
    // The caller may pass at most 226 segment words, which would fill words 30 to 255.
    for (uint16_t w : segmentWords) image[at++] = w;
    for (; at < 256; ++at) image[at] = 0xFFFF;
    return image;
}

uint32_t OpenSslDigestWord(const std::array<uint16_t, 256>& image) {
    uint8_t bytes[512];
    for (size_t i = 0; i < 256; ++i) {
        // Each word goes in low byte first, whatever the byte order of the machine.
        bytes[2 * i] = uint8_t(image[i]);
        bytes[2 * i + 1] = uint8_t(image[i] >> 8);
    }
    uint8_t digest[16];
    unsigned length = 0;
    EVP_Digest(bytes, sizeof bytes, digest, &length, EVP_md5(), nullptr);
    // The first four digest bytes are read low byte first: 01 02 03 04 gives 0x04030201.
    return uint32_t(digest[0]) | uint32_t(digest[1]) << 8 | uint32_t(digest[2]) << 16 | uint32_t(digest[3]) << 24;
}

Waveform TableWords(bool wfm, const std::vector<uint16_t>& header, const std::vector<uint16_t>& markers,
                    const std::vector<uint16_t>& segmentWords) {
    Waveform w = FilledWaveform(0xFFFF);
    const int h = wfm ? 20 : 0;
    for (int i = 0; i < h; ++i) w[uint16_t(i)] = size_t(i) < header.size() ? header[size_t(i)] : 0;
    for (size_t i = 0; i < markers.size(); ++i) w[uint16_t(h + int(i))] = markers[i];
    for (size_t i = 0; i < segmentWords.size(); ++i) w[uint16_t(h + 10 + int(i))] = segmentWords[i];
    // The check word comes last because it is computed from the table as filled so far.
    if (wfm) w[255] = ComputeWaveCheckWord(w);
    return w;
}

std::vector<uint16_t> Seg(int a, int b, int length) {
    // From 100 to 500 over 125 units: 400 x 2^21 / 125 is 6710886 after truncation, or 0x666666,
    // stored as 0x6666 and 0x0066. The length must not be zero.
    const uint32_t magnitude = uint32_t((uint64_t(std::abs(b - a)) << 21) / uint64_t(length));
    const uint32_t slope = magnitude | (b < a ? 0x80000000u : 0);
    return {uint16_t(a), uint16_t(length), uint16_t(slope & 0xFFFF), uint16_t(slope >> 16)};
}

std::vector<uint16_t> Join(std::vector<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Waveform WfmFixture(uint16_t userId, std::vector<uint16_t> markers, std::vector<uint16_t> segWords) {
    std::vector<uint16_t> header = {0, userId, 1, 0x0203, 0, 0, 0, 0x50, 0, 0x60, 0x11};
    header.resize(20, 0);
    // The four values repeat header words 6 to 9 and must change together with them.
    const uint32_t d = OpenSslDigestWord(DigestImage({0, 0x50, 0, 0x60}, markers, segWords));
    header[4] = uint16_t(d >> 16);
    header[5] = uint16_t(d & 0xFFFF);
    return TableWords(true, header, markers, segWords);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace wave_editor_test
