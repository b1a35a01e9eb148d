#pragma once
// Turns a PRN file into one with one and a half times the lines and y resolution: every pair of
// input lines becomes three output lines, the dots of the two spread over the three by the
// threshold table, so that no dot is lost or doubled and no output line gets two input dots at
// one pixel. Runs as the body of a detached converter thread.
#include <atomic>
#include <cstdint>
#include <string>

constexpr uint32_t kConvertProgressDone = 0xFFFFFFF;

enum class OneAndHalfError { None, SourceNotOpened, OutputNotCreated, HeaderNotConvertible, TableNotLoaded };

// progress: output lines written so far, kConvertProgressDone at the end (also after a stop).
// stop (may be null) is tested after each group and cleared when obeyed. Without a readable source,
// a writable output, a header it can convert or a valid threshold table (an all-zero table would
// leave every third line empty), the routine writes nothing more and ends the same way, with the
// reason in *error (may be null), which is written before the end mark.
void ConvertPrnOneAndHalf(const std::string& sourcePath, const std::string& outputPath, uint32_t baseResolution,
                          const std::string& folder, std::atomic<bool>* stop, std::atomic<uint32_t>* progress,
                          OneAndHalfError* error = nullptr);
const char* OneAndHalfErrorText(OneAndHalfError error);

// Fills block `row` of one channel's masks from table plane `plane`: six rows of the screen's bytes
// per line, each pointer advanced by the bytes written. Rows 0..2 take the first input line's
// pixels to output lines 0..2, rows 3..5 the second line's.
void BuildOneAndHalfMaskRow(int32_t row, int32_t plane, uint8_t* rows[6]);
