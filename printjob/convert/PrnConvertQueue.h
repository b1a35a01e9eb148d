#pragma once
// The queue converters: each turns the job file into the channel lines the printer needs and
// pushes them into the RIP line queue, from which the engine's band reader takes them. Each sets
// the queue's header first, pushes exactly the number of lines that header announces (a last,
// partial copy is cut, anything it could not give is pushed blank) and ends the queue's stream
// on every way out: done, stopped (the stop request, the cancel request, the end of printing) or
// failed.
//
//  ConvertPrnTwoThirdsWidth  x resolution 1.5 times the print resolution: two rows of twelve
//                            pixels become three rows of eight (RepackTripletRow)
//  ConvertPrnThirdWidth      x resolution 3 times the print resolution: a row becomes three rows
//                            of a third of the width (RepackTripletByte)
//  ConvertPrnTwelveChannel   a twelve-channel row becomes three four-channel rows
//  ConvertPrnYFactor         n_in rows become n_out rows through the line-split masks
//
// The two x-ratio converters publish the converted job records before their first line; a
// cropped job keeps no crop in its converted record, its header announcing the rows pushed.
#include "boardlink/records/TaskInfo.h"
#include "printjob/convert/PrnConverterRun.h"

#include <string>

class RipDataQueue;

struct PrnQueueConvertArgs {
    std::string source;      // the job file
    std::string output;      // the file converters' output: the x-ratio converters delete it
    double cropTop = 0;      // mm; 0 without a crop
    double cropLength = 0;   // mm; 0 without a crop
    double copiesAlong = 1;  // copies along the media
    double gapAlong = 0;     // mm between copies along
    bool noCache = false;    // the engine cannot keep the lines for repeated copies
    double xPrintResolution = 0; // x-ratio converters
    int yFactorIn = 0;       // n_in: rows per group in (y-factor and twelve-channel)
    int yFactorOut = 0;      // n_out: rows per group out (y-factor)
    std::string programFolder; // where the threshold table may lie
    TaskInfo task;           // the job record
};

PrnConvertResult ConvertPrnTwoThirdsWidth(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& args);
PrnConvertResult ConvertPrnThirdWidth(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& args);
PrnConvertResult ConvertPrnTwelveChannel(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& args);
PrnConvertResult ConvertPrnYFactor(PrnConverterRun& run, RipDataQueue& queue, const PrnQueueConvertArgs& args);

// The channel workers of the x-ratio converters: channel ch of k row groups of G rows, from input
// rows of four channel lines of `bpl` bytes to output rows of four lines of `outBpl` bytes.
// A legacy header takes input channel 3 - ch.
void TwoThirdsWidthWorker(bool legacy, const uint8_t* input, uint8_t* output, int ch, int k, int G, uint32_t bpl,
                          uint32_t outBpl);
void ThirdWidthWorker(bool legacy, const uint8_t* input, uint8_t* output, int ch, int k, int G, uint32_t bpl,
                      uint32_t outBpl, uint32_t outWidth);
