#pragma once
// The file converters: each rewrites the job file into a PRN file in the temp folder beside the
// program while the engine already prints it. They run on the job's converter thread
// (PrnConverterRun) and end done, stopped (the job's stop request; the channel-count and
// eight-channel conversions also stop on the cancel request or the end of printing) or failed.
//
//  ConvertPrnOneBit         1-bit jobs: 2 bits per pixel, N channels
//  ConvertPrnOneAndHalf     the one-and-a-half conversion of the print data engine, on this thread
//  ConvertPrnThreeGroupRows 1200-dpi jobs on three head groups: every row pair becomes three rows
//  ConvertPrnSpPairs        eight SP channels: every row pair becomes one row of eight lines
//  ConvertPrnChannelCount   N channels instead of the job's
//  ConvertPrnEightChannel   eight channels on "8C1G" printers: four channels at twice the rows
//
// The four stream converters (one-bit, three-group, SP pairs, channel count) read the job file
// plainly: a file that ends before its last row ends the conversion as failed. The eight-channel
// conversion reads with ReadPrnData, which waits for a short file to grow.
#include "boardlink/records/TaskInfo.h"
#include "printjob/convert/PrnConverterRun.h"

#include <string>

struct PrnFileConvertArgs {
    std::string source;        // the job file
    std::string output;        // "temp.temp" or "temp" in the temp folder
    int colourCount = 4;       // N: the printer's colours
    std::string programFolder; // where the one-and-a-half conversion looks for its table
    TaskInfo task;             // the job record (the eight-channel conversion converts it)
};

PrnConvertResult ConvertPrnOneBit(PrnConverterRun& run, const PrnFileConvertArgs& args);
PrnConvertResult ConvertPrnOneAndHalfFile(PrnConverterRun& run, const PrnFileConvertArgs& args);
PrnConvertResult ConvertPrnThreeGroupRows(PrnConverterRun& run, const PrnFileConvertArgs& args);
PrnConvertResult ConvertPrnSpPairs(PrnConverterRun& run, const PrnFileConvertArgs& args);
PrnConvertResult ConvertPrnChannelCount(PrnConverterRun& run, const PrnFileConvertArgs& args);
PrnConvertResult ConvertPrnEightChannel(PrnConverterRun& run, const PrnFileConvertArgs& args);
