/*
 * Builds a procedure that exercises five kinds of step, and compares such steps with what a Python
 * script decodes from a board image. A test stores the steps, passes the image through
 * ReadCleanTable, and gives each procedure's array from the resulting JSON to ExpectSameSteps. The
 * two ends are tied together: the comparison expects the builder's suction time as fixed numbers,
 * so a change to that value has to be made in both.
 */
#pragma once
// A procedure of every stored step kind, and the check of what the independent reader of a board's
// image (clean_table_reader.py) found against it.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanStep.h"
#include "tests/history/PythonReader.h"

namespace quenlotest {

// Sixty steps of every stored kind, with values that fill their fields.
inline std::vector<CleanStep> VariedSteps() {
    std::vector<CleanStep> steps;
    // The five kinds take turns, giving twelve steps of each, and i is worked into several values
    // so that records of one kind differ and a mix-up in their order shows.
    for (int i = 0; i < 60; ++i) {
        CleanStep s;
        switch (i % 5) {
        case 0:
            s.stepType = kCleanSleep;
            s.sleepSeconds = uint8_t(i + 1);
            break;
        case 1:
            s.stepType = kCleanXMoveLeft;
            // Above 65535, so a distance cut to 16 bits on the way would be noticed.
            s.moveDistance = 100000u + uint32_t(i);
            s.moveSpeed = 7000u + uint32_t(i);
            break;
        case 2:
            s.stepType = kCleanSuckInk;
            s.suctionSeconds = 12.5;
            s.pumpMask = {uint16_t(0x8001), uint16_t(0x0100 + i), uint16_t(0x4000), 0};
            break;
        case 3:
            s.stepType = kCleanFlash;
            s.flashInterval = 3;
            s.flashStrength = 75;
            s.flashFrequency = 4;
            s.inkStackHeight = 123456u;
            s.flashSeconds = 9;
            break;
        default:
            s.stepType = kCleanDeviceDriver;
            // Sets both the highest and the lowest bit: i = 4 gives 0x80000005 and i = 9 gives
            // 0x80000009.
            s.outputMask = 0x80000001u | uint32_t(i);
            break;
        }
        s.stepName = GetCleanStepName(s.stepType);  // the encoder knows a step by its name
        steps.push_back(s);
    }
    return steps;
}

inline void ExpectSameSteps(const Json::Value& read, const std::vector<CleanStep>& steps, int procedure) {
    // Ends the check on a different length, since the loop below indexes steps by the reader's
    // count.
    ASSERT_EQ(read.size(), steps.size()) << "procedure " << procedure;
    for (Json::ArrayIndex k = 0; k < read.size(); ++k) {
        const Json::Value& r = read[k];
        const CleanStep& s = steps[k];
        SCOPED_TRACE("procedure " + std::to_string(procedure) + " step " + std::to_string(k));
        EXPECT_EQ(r["type"].asInt(), s.stepType);
        EXPECT_TRUE(r["complement_ok"].asBool());
        EXPECT_TRUE(r["crc_ok"].asBool());
        switch (s.stepType) {
        case kCleanSleep: EXPECT_EQ(r["seconds"].asUInt(), s.sleepSeconds); break;
        case kCleanXMoveLeft:
            EXPECT_EQ(r["distance"].asUInt(), s.moveDistance);
            EXPECT_EQ(r["speed"].asUInt(), s.moveSpeed);
            break;
        case kCleanSuckInk:
            // The record splits the time into whole seconds and tenths, so 12.5 s is read as 12
            // and 5.
            EXPECT_EQ(r["whole_seconds"].asUInt(), 12u);
            EXPECT_EQ(r["tenths"].asUInt(), 5u);
            for (int w = 0; w < 3; ++w) EXPECT_EQ(r["pumps"][w].asUInt(), s.pumpMask[size_t(w)]);
            break;
        case kCleanFlash:
            EXPECT_EQ(r["flash_byte"].asUInt(), s.flashInterval);
            EXPECT_EQ(r["strength"].asUInt(), s.flashStrength);
            EXPECT_EQ(r["frequency"].asUInt(), s.flashFrequency);
            EXPECT_EQ(r["stack_height"].asUInt(), s.inkStackHeight);
            EXPECT_EQ(r["flash_seconds"].asUInt(), s.flashSeconds);
            break;
        default: EXPECT_EQ(r["outputs"].asUInt(), s.outputMask); break;
        }
    }
}

// The independent reader on a board's whole image, saved in `folder` (with a trailing '/'): one
// array of steps per procedure.
inline Json::Value ReadCleanTable(const std::vector<uint8_t>& image, const std::string& folder, size_t procedures) {
    const std::string path = folder + "board_image.bin";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the script opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return RunPythonJson("calibration/clean_table_reader.py", {path, std::to_string(procedures)}, folder + "reader.json",
                         "cleaning table reader");
}

}  // namespace quenlotest
