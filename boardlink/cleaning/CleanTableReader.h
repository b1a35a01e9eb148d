#pragma once
// Reads the cleaning table back from the settings image and checks every record. Records of
// the earlier variable-length form (byte 1 = the record's length) are accepted until the first
// record of the complement form; from then on every record is 11 bytes.
#include <functional>
#include <span>
#include <string>

#include "boardlink/cleaning/CleanTable.h"

struct CleanTableReadHooks {
    // Called before an image byte is used; reads it from the board into the image. May be empty.
    std::function<void(int address)> fetchByte;
    // Shows the report of bad records with its question and caption; true means read again.
    // Empty: the read stops at the first procedure with a bad record.
    std::function<bool(const std::string& text, const std::string& caption)> askReread;
};

struct CleanTableRead {
    CleanProcedureTable table;  // always procedureCount procedures
    bool verified = true;       // no bad record in the last pass
};

CleanTableRead ReadCleanTable(std::span<uint8_t> image, int procedureCount,
                              const CleanTableReadHooks& hooks);

// Texts of the check report, in the current language.
std::string CleanCheckFailedLine(int procedure, std::span<const uint8_t> record, int stepNumber);
std::string CleanRereadQuestion();
std::string CleanRereadCaption();
