#pragma once
// Small builders of codec definitions for the codec tests.
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "platform/os/Files.h"
#include "tests/common/ScopedTimeZone.h"
#include "tests/BuildPaths.h"

namespace codectest {

// One worked example: its name traces a failure, its check holds the expectations.
struct Example {
    const char* name;
    std::function<void()> check;
};

// One definition row; defaults describe a 1-byte unsigned big-endian field.
struct Field {
    std::string key = "f";
    int start = 0;   // 0-based
    int bytes = 1;
    std::string order = "高字节在前";
    std::string coding = "原码";
    int startBit = 0;
    int bits = 8;
    std::string signByte = "无";
    std::string signBit = "无";
    std::string scale = "无";
    std::string type = "UINT8";
    std::string deflt = "0";
    std::string upper = "0";
    std::string lower = "0";
    std::string radix = "十进制";
    std::vector<std::string> annotations = {};
};

inline std::string Header()
{
    return "No,Note,Key,Name,Start,Bytes,Order,Coding,StartBit,Bits,SignByte,SignBit,Scale,Type,Unit,Assign,"
           "Default,Upper,Lower,Radix,A1,A2,A3,A4,A5,A6,A7,A8\n";
}

inline std::string Row(int n, const Field& f)
{
    std::string row = std::to_string(n) + ",," + f.key + ",名_" + f.key + "," + std::to_string(f.start) + "," +
                      std::to_string(f.bytes) + "," + f.order + "," + f.coding + "," + std::to_string(f.startBit) +
                      "," + std::to_string(f.bits) + "," + f.signByte + "," + f.signBit + "," + f.scale + "," +
                      f.type + ",单位,是," + f.deflt + "," + f.upper + "," + f.lower + "," + f.radix;
    for (const auto& a : f.annotations)
        row += "," + a;
    return row + "\n";
}

inline std::string Sheet(const std::string& name, const std::vector<Field>& fields)
{
    std::string text = name + "\n" + Header();
    int n = 1;
    for (const auto& f : fields)
        text += Row(n++, f);
    return text;
}

inline std::string Config(const std::string& name, int rawSize)
{
    return "<servercfg><messages><message name=\"" + name + "\" showname=\"" + name + "\" raw_size=\"" +
           std::to_string(rawSize) + "\"/></messages></servercfg>";
}

// A codec with one message "M" of the given fields.
inline std::unique_ptr<Decode> CodecWith(const std::vector<Field>& fields, int rawSize = 64,
                                         const std::string& name = "M")
{
    return Decode::FromText(Config(name, rawSize), Sheet(name, fields));
}

inline std::string FixtureText(const std::string& file)
{
    std::string text;
    platform::ReadFile(std::string(ZORVIK_SOURCE_DIR) + "/tests/codec/fixtures/" + file, text);
    return text;
}

inline std::unique_ptr<Decode> FixtureCodec()
{
    return Decode::FromText(FixtureText("servercfg.xml"), FixtureText("sheets.csv"));
}

// Runs the check with the process time zone set to tz.
inline void InZone(const char* tz, const std::function<void()>& check)
{
    ScopedTimeZone zone(tz);
    check();
}

}  // namespace codectest
