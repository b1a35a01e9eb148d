#pragma once
// Reads the board message definitions straight from resources/codec/ for the lint tests, without
// going through the codec, so a layout fault is reported against the files themselves.
#include <map>
#include <string>
#include <vector>

struct SheetField {
    std::string key;
    int start = 0;    // 0-based frame byte
    int bytes = 0;
    std::string order;
    int startBit = 0;
    int bitCount = 0;
    std::string type;
    int signByte = -1; // 1-based frame position of a separate sign flag, -1 none
    int signBit = -1;
};

struct SheetMessage {
    std::string name;
    std::string showName;
    int rawSize = 0;
    std::vector<SheetField> fields;
    const SheetField* Find(const std::string& key) const;
};

struct DefinitionSet {
    std::vector<SheetMessage> messages;
    std::string error; // empty when both files were read
    const SheetMessage* Find(const std::string& name) const;
};

DefinitionSet LoadDefinitionFiles(const std::string& folder);

// Every (frame byte, bit) that the field occupies, as byte * 8 + bit, its sign flag included.
std::vector<int> OccupiedBits(const SheetField& f);
