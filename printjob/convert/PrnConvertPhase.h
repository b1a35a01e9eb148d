#pragma once
// The conversion phase of the job routine: between the machine checks and the engine set-up it
// decides whether the job's PRN data fits the printer unchanged; if not it starts the one
// converter that makes it fit and waits until printing can start (the file converter past the
// crop start, the first line in the RIP line queue, or the eight-channel header written). It sets
// the job's scaled y resolution and y factors, decides the copy cache, checks the printed width
// against the media, and refuses a job with nothing to print.
//
// The job routine owns the converter run (PrnConverterRun) and stops and joins it on every way
// out; a refused or cancelled phase has already stopped it. Every wait also ends on the cancel
// request and when the converter ends; a converter that failed refuses the job with its message.
// At most one converter runs per job: a job that would need two is refused as not matching, except
// a 1-bit job whose channel count differs from the printer's, which the one-bit conversion serves
// alone (it writes the printer's channels).
#include "boardlink/records/TaskInfo.h"
#include "printjob/convert/PrnConverterRun.h"

#include <cstdint>
#include <string>

class CParamStore;
class RipDataQueue;
struct PrnMessagePair;

// The printer facts the phase reads from the parameter store.
struct PrnConvertPrinter {
    unsigned colourCount = 4;
    int groupCount = 1;
    double xPrintResolution = 0;  // XP, dpi
    double encoderResolution = 0; // E, dots per inch of the carriage encoder
    bool type12C = false;
    bool type8C1G = false;
    bool eightSpChannels = false;
    bool eightColourExcept4Group = false; // "8C" but not "8C4G"
    double inkBarMode = 0;
    double inkBarWidth = 0;  // inches
    double inkBarOffset = 0; // inches
    size_t colourNameCount = 0; // the main window's list of colour channel names

    static PrnConvertPrinter FromStore(CParamStore& store);
};

// The job routine's state that the phase reads and writes.
struct PrnConvertJobState {
    // --- read
    TaskInfo* currentTask = nullptr; // the job; points at convertTask after an x-ratio or eight-channel conversion
    bool patternPrint = false;
    bool ripWhilePrinting = false;
    bool configUnread = false;       // the boards' configuration has not been read
    std::string programFolder;       // with a trailing '/'
    std::string tempFolder;          // programFolder + "temp/"
    uint64_t printCacheLimit = 0;
    double materialWidthDots = 0;    // media width in encoder dots plus 5 mm; 0 or less: none set
    // --- read and written
    std::string jobPath;             // the job's file on entry; the file to print, or empty for the queue
    int scaledYDpi = 0;              // y resolution x channels / 4 on entry; corrected for a conversion
    uint8_t noCopyCache = 1;         // the job parameters' value; decided here unless configUnread
    // --- written
    int yFactorIn = 0;
    int yFactorOut = 0;
    uint64_t dataBytes = 0;
    std::string convertedPath;       // output of a file conversion
    TaskInfo convertSourceTask;      // the job record as the converter read it
    TaskInfo convertTask;            // the converted job record
};

// What the phase decides before anything starts (pure; the decision table of the phase).
struct PrnConvertPlan {
    PrnConverterKind converter = PrnConverterKind::None;
    std::string output;                      // a file converter's output
    const PrnMessagePair* refusal = nullptr; // the job is refused with this pair
    int scaledYDpi = 0;   // final, except after an x-ratio or eight-channel conversion (converted header)
    int yFactorIn = 0;
    int yFactorOut = 0;
    uint64_t dataBytes = 0;
    bool decidesCopyCache = false; // the copy-cache decision is made (unless configUnread)
};
PrnConvertPlan PlanPrnConversion(const PrnConvertJobState& state, const PrnConvertPrinter& printer);

enum class PrnConvertOutcome {
    Proceed,   // the engine set-up follows
    Refused,   // a message pair was shown; the routine returns
    Cancelled, // the cancel request: the routine returns without a message
};

PrnConvertOutcome RunPrnConversionPhase(PrnConvertJobState& state, const PrnConvertPrinter& printer,
                                        PrnConverterRun& run, RipDataQueue& queue, PrnConvertServices& services);
