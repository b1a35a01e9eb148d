#pragma once
// The one-line description of the machine in the main dialog's title and the window's
// "printer_type_string": printer type, working heads and the settings in force.
#include <string>

class CQuenlo;

struct ConfigSummaryFields {
    std::string vsdName;
    double pointType = 0;        // "pointtype" of board 0's "电压设置值"
    std::string headBoardVersion;
    double heightCorrection = 0; // H before rounding
    double featherWidth = 0;
    int passWait = 0;
    double voltage = 0;
    bool mirror = false;
    std::string passCountText;
    std::string softwareVersion;
    bool boardError = false;
    int boardCount = 0;
    bool singleMotion = false;   // multi-board and single-EEPROM mode
    bool doubleInkStack = false;
    bool acFlag = false;
};

// Rows 1 to 12 (the part that goes to the day log) and the whole summary.
std::string FormatConfigSummaryHead(const ConfigSummaryFields& fields, bool english);
std::string FormatConfigSummary(const ConfigSummaryFields& fields, bool english);
// The printer type, the work-printer range when there is one, then the summary.
std::string FormatPrinterTypeText(const std::string& printerType, const std::string& workPrinters,
                                  const std::string& summary, bool english);

// Gathers the fields from the window and builds the summary, with the side effects that go with
// it: the working print settings refreshed, the RIP queue's always-to-file flag, the day log line
// (code 14802), the canvas's first working head and the boards' prevent-waveform-loss flag.
std::string GetConfigSummaryText(CQuenlo& window);
// The whole title text (the printer-type cache emptied first).
std::string BuildPrinterTypeText(CQuenlo& window);
