#pragma once
// The one-value option files beside the program that the job routine, the print data engine and
// the status monitor read, and the work-printer choice of heads and head groups. Each reader
// opens its file anew; a missing or unreadable file gives the default. The parameter store's
// readers of the same names forward here with the values they hold.
#include <cstdint>
#include <string>
#include <vector>

// "m_center.txt": the integer; 0 when missing or not a number.
int ReadCenterFile();
// "continue_span.txt": the integer; a negative value gives 0.
double GetContinueSpan();
// "continue_width.txt": the number of mm truncated toward zero; 0 when missing.
int GetContinueWidth();
// The continue width as bytes of a 2-bit print line at the x print resolution: whole 16-dot
// groups of 4 bytes, rounded up.
int GetContinueWidthBytes(double xPrintResolution);
// "print_cache.txt": exactly one digit 1..8 gives n x 10^9 bytes; anything else, a line break
// after the digit included, gives 6,500,000,000.
uint64_t ReadPrintCacheSize();
// "Threadnum.txt": 1 gives 8 and 2 gives 16 worker threads; 0, a missing file and every other
// value give 4.
int GetThreadCount();
// "warn_span.txt" in seconds, read once into `member` (0 until then); below 10 gives 180.
int GetWarnSpan(int& member);

// What the work-printer choice needs of the parameter store.
struct WorkPrinterSettings {
    int modelHeads = 0;                    // heads of the model, H
    int groupCount = 1;                    // head groups, G
    bool is8C4G = false;
    bool calibrationPrint = false;         // the store is in calibration print mode
    std::vector<uint8_t> headOrder;        // head interleave table (8C4G)
};

// One entry per head: 1 prints, 0 is off. "work_printer.txt" switches heads off one by one,
// "work_group.txt" whole head groups (at most 8 entries).
std::vector<int>& LoadWorkPrinterGroups(const WorkPrinterSettings& settings, std::vector<int>& heads);
