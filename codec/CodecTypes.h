#pragma once
// Read-only message and parameter definitions built once when the codec loads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Display type codes of a parameter (code 14 is unused, 0 behaves like the unsigned types).
enum DisplayType : uint16_t {
    DT_NONE = 0,
    DT_DOUBLE = 1,
    DT_FLOAT = 2,
    DT_INT64 = 3,
    DT_INT32 = 4,
    DT_INT16 = 5,
    DT_INT8 = 6,
    DT_UINT64 = 7,
    DT_UINT32 = 8,
    DT_UINT16 = 9,
    DT_UINT8 = 10,
    DT_ARRAY = 11,
    DT_FLOAT16 = 12,
    DT_TIME = 13,
    DT_DATE = 15,
};

enum ByteOrder : int16_t { BO_BIG_ENDIAN = 0, BO_LITTLE_ENDIAN = 1, BO_LOW_BIT_FIRST = 2 };
enum Coding : int16_t { CODING_SIGN_MAGNITUDE = 0, CODING_TWOS_COMPLEMENT = 1, CODING_FLOAT = 2 };

constexpr int16_t RADIX_TEXT = -1;
constexpr int16_t RADIX_SCIENTIFIC = 255;

constexpr std::size_t kRawBufferSize = 9728;   // raw buffer of every message instance
constexpr int kMaxAnnotations = 8;
constexpr std::size_t kSlotFieldBytes = 24;    // field bytes inside one 32-byte value slot

// A 64-bit word seen as one integer or as its 8 bytes (memory order).
union BIT64_UNION {
    uint64_t value;
    uint8_t bytes[8];
};

struct _ParameterDescriptor {
    uint16_t startByte = 0;     // 1-based position of the first byte in the frame
    uint16_t byteCount = 0;     // 1..8 numeric field, else a byte field
    int16_t byteOrder = 0;      // ByteOrder
    int16_t coding = 0;         // Coding
    uint16_t lowBit = 0;
    uint16_t highBit = 0;
    int16_t signBit = -1;       // bit of the separate sign flag, -1 none
    uint16_t displayType = 0;   // DisplayType
    uint16_t bitCount = 0;
    int16_t signByte = -1;      // 1-based frame position of the sign flag byte, -1 none
    int16_t radix = 10;
    int16_t index = 0;
    double scale = 0;           // 0: no scale
    double defaultValue = 0;
    double upperLimit = 0;
    double lowerLimit = 0;
    int32_t annotationValues[kMaxAnnotations] = {};
    int32_t annotationCount = 0;
    int32_t assignable = 0;     // 1 yes, -1 no, 0 not given
    int32_t otherAnnotation = -1;
    std::string annotationValueTexts[kMaxAnnotations];
    std::vector<uint8_t> defaultBytes;   // ARRAY default, byteCount bytes (or more, zero padded)
    std::string annotationTexts[kMaxAnnotations];
    std::string key;
    std::string showName;
    std::string unit;

    bool isNumericField() const { return byteCount >= 1 && byteCount <= 8; }
};

struct MessageDescriptor {
    uint32_t parmCount = 0;
    uint32_t rawSize = 0;
    int32_t rt = 0;
    int32_t subrt = 0;
    int32_t msgFormat = 0;
    uint32_t valueAreaSize = 0;     // parmCount * 32
    std::string info1;
    std::string info2;
    std::string showName;
    std::string name;
    int32_t msgNumber = 0;          // message id + 1
    std::vector<_ParameterDescriptor> parms;
    std::unordered_map<std::string, int> keyIndex;   // key -> index of its first parameter
    // Byte fields longer than a slot keep their extra bytes in the instance's overflow area.
    std::vector<uint32_t> overflowOffset;   // per parameter, in bytes
    uint32_t overflowSize = 0;               // total, a multiple of 8
};

struct _PluginMsgNode {
    uint32_t msgId = 0;
    uint32_t rawSize = 0;
    std::string name;
    MessageDescriptor* def = nullptr;
    _PluginMsgNode* next = nullptr;
};
