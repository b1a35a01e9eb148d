#pragma once
// The editor's slots reset around each test, with the program folder and data root in temporary
// folders, and small builders for slots and tables.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/Waveform.h"
#include "tests/common/ProgramFolderFixture.h"
#include "waveform/WaveEditorSlots.h"

#include <ostream>

inline void PrintTo(const WaveSegment& s, std::ostream* out) {
    *out << "(" << s.startVoltage << " V -> " << s.endVoltage << " V, " << s.duration << ")";
}

namespace wave_editor_test {

// Every slot empty, no headers, tabs 0..39, tab 0 current.
void ResetEditorSlots();

// The 512-byte digest image of a ".wfm" slot built here word by word, and its MD5 by OpenSSL.
std::array<uint16_t, 256> DigestImage(const std::vector<uint16_t>& vsdWords6to9, const std::vector<uint16_t>& markers,
                                      const std::vector<uint16_t>& segmentWords);
uint32_t OpenSslDigestWord(const std::array<uint16_t, 256>& image);

// A table in the file layout of its kind: header words (".wfm" only), markers, segment words.
Waveform TableWords(bool wfm, const std::vector<uint16_t>& header, const std::vector<uint16_t>& markers,
                    const std::vector<uint16_t>& segmentWords);

// Segment words worked out here: |b - a| x 2^21 / length, bit 31 when falling.
std::vector<uint16_t> Seg(int a, int b, int length);
std::vector<uint16_t> Join(std::vector<std::vector<uint16_t>> parts);
// A ".wfm" table (version 0x00010203, SP pair 0x50/0x60, VSD code 0x11) with a true digest
// (OpenSSL) in words 4 and 5.
Waveform WfmFixture(uint16_t userId, std::vector<uint16_t> markers, std::vector<uint16_t> segWords);

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);

}  // namespace wave_editor_test

class WaveEditorTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        wave_editor_test::ResetEditorSlots();
    }
    void TearDown() override {
        wave_editor_test::ResetEditorSlots();
        ProgramFolderTest::TearDown();
    }
};
