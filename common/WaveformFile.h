#pragma once
// Waveform files: MIF text of 256-word tables, plain (".mif") or padded with blanks to whole
// 16-byte blocks and enciphered with the waveform-file key (".wfm").
//
// Word layouts: a ".wfm" table has 20 header words (0-19), ten marker words (20-29), segments of
// four words from word 30 ended by 0xFFFF, 0xFFFF up to word 254 and the check word at 255. A
// ".mif" table has no header words: markers at 0-9, segments from 10, word 255 is 0xFFFF.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Waveform.h"

constexpr int kWfmHeaderWords = 20;
constexpr int kWaveMarkerWords = 10;

// Most segments a table holds: 56 with header words, 61 without (the end word stays at <= 254).
int WaveSegmentCapacity(int headerWords);

// ---- reading
// The board link's reader. With memory tables (5 x 256 words): the five tables, unchecked. With a
// path: every table of the file (enciphered or plain) whose check word is valid, in file order; an
// empty path or a missing or empty file gives none. ".mif" files have no word 255 and give none.
std::vector<Waveform> LoadWaveforms(std::string path, const uint16_t* memoryTables = nullptr);
// The same reading rules on the bytes of a file.
std::vector<Waveform> ParseWaveformBytes(std::vector<uint8_t> bytes);

// The editor's reading rules, giving each table as words: header words (a word written 0xFFFF
// reads 0), the markers ascending, the segment words up to their end word, 0xFFFF elsewhere and,
// for ".wfm", a fresh check word. Empty when the file cannot be read, holds no table, or its last
// table ends inside a segment. `readable` (when given) is false only for an unreadable file.
std::vector<Waveform> ReadWaveformFile(const std::string& path, bool isWfm, bool* readable = nullptr);
std::vector<Waveform> ParseWaveformTables(std::vector<uint8_t> bytes, bool isWfm);

// ---- writing
enum class WaveFileStatus { Written, NotOpened, NoTables, TooManySegments, WriteFailed };

// Texts for the user (Chinese, as the waveform messages are).
extern const char* const kWaveReadOnlyText;        // "文件只读，打开失败"
extern const char* const kWaveTooManySegmentsText; // a table holds more segments than fit

// Appends the MIF text of one table. False (text unchanged) when its segments run into word 254.
bool FormatMifTable(std::string& text, const Waveform& table, int headerWords);
// The whole file content: the tables' texts joined; for ".wfm" padded and enciphered.
bool BuildWaveformFile(const std::vector<Waveform>& tables, bool isWfm, std::string& bytes);
// Writes the tables (at most 40) as one file. Nothing is written, and an existing file keeps its
// content, unless every table formats.
WaveFileStatus SaveWaveformFile(const std::string& path, const std::vector<Waveform>& tables, bool isWfm);

// Blank-pads to a multiple of 16 and enciphers in place / deciphers the whole 16-byte blocks.
void EncipherWaveText(std::string& bytes);
void DecipherWaveBytes(std::vector<uint8_t>& bytes);
