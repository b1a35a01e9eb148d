// One definition row of a message sheet: one parameter.
#include <algorithm>
#include <cstring>

#include "codec/CellParse.h"
#include "codec/Decode.h"
#include "codec/FieldCodec.h"
#include "codec/SheetStore.h"

namespace {

// Limits before narrowing, so 70000 becomes 65535 instead of wrapping to 4464.
uint16_t ClampU16(uint64_t v) { return static_cast<uint16_t>(std::min<uint64_t>(v, 65535)); }

// Keywords must match exactly, in upper case and without blanks; anything else, including an empty
// cell, gives DT_NONE.
uint16_t DisplayTypeFromKeyword(const std::string& text)
{
    static const struct {
        const char* keyword;
        DisplayType type;
    } kTypes[] = {
        {"DOUBLE", DT_DOUBLE}, {"FLOAT", DT_FLOAT},   {"INT64", DT_INT64},     {"INT32", DT_INT32},
        {"INT16", DT_INT16},   {"INT8", DT_INT8},     {"UINT64", DT_UINT64},   {"UINT32", DT_UINT32},
        {"UINT16", DT_UINT16}, {"UINT8", DT_UINT8},   {"ARRAY", DT_ARRAY},     {"FLOAT16", DT_FLOAT16},
        {"TIME", DT_TIME},     {"DATE", DT_DATE},
    };
    for (const auto& t : kTypes)
        if (text == t.keyword)
            return t.type;
    return DT_NONE;
}

// Text that matches none of the names, including an empty cell, means decimal.
int16_t RadixFromText(const std::string& text)
{
    if (text == "二进制")
        return 2;
    if (text == "十六进制")
        return 16;
    if (text == "八进制")
        return 8;
    if (text == "科学计数")
        return RADIX_SCIENTIFIC;
    if (text == "文本")
        return RADIX_TEXT;
    return 10;
}

bool IsIntegerType(uint16_t type) { return type >= DT_INT64 && type <= DT_UINT8; }

bool IsFloatType(uint16_t type) { return type == DT_DOUBLE || type == DT_FLOAT || type == DT_FLOAT16; }

// Reads byteCount, displayType and radix from the descriptor, so those must be filled in before
// the default cell is parsed. Arrays get their default in defaultBytes, all other types in
// defaultValue; an empty cell leaves both at zero.
void ParseDefault(_ParameterDescriptor& d, const std::string& cell)
{
    d.defaultValue = 0;
    d.defaultBytes.assign(d.byteCount, 0);
    if (cell.empty())
        return;
    if (IsFloatType(d.displayType)) {
        d.defaultValue = codec::ParseDoubleCell(cell);
    } else if (d.displayType == DT_ARRAY && d.radix == RADIX_TEXT) {
        std::copy_n(cell.begin(), std::min<std::size_t>(cell.size(), d.byteCount), d.defaultBytes.begin());
    } else if (d.displayType == DT_ARRAY) {
        std::size_t k = 0, start = 0;
        while (k < d.byteCount && start <= cell.size()) {
            std::size_t end = cell.find(' ', start);
            if (end == std::string::npos)
                end = cell.size();
            const std::string token = cell.substr(start, end - start);
            // An empty token between two blanks still takes up a byte position, but the empty one
            // after a trailing blank does not. Without this test a cell ending in a blank would
            // set one byte too many.
            if (!token.empty() || end < cell.size())
                d.defaultBytes[k++] = static_cast<uint8_t>(Decode::GetIntValueFromString(token));
            start = end + 1;
        }
    } else {
        // Signed: "-5" is -5, not 4294967291.
        d.defaultValue = static_cast<double>(codec::ParseSignedCell(cell));
    }
}

// An empty cell gives 0. If both limit cells are empty the limits are equal, which
// WithinAnnotatedLimits treats as no limit.
double ParseLimit(const _ParameterDescriptor& d, const std::string& cell)
{
    if (cell.empty())
        return 0;
    // Rounding to float gives the limit the same value a float field would hold: 0.1 becomes about
    // 0.10000000149. Comparing that field value with the unrounded 0.1 would put it above the
    // limit.
    if (d.displayType == DT_FLOAT)
        return static_cast<float>(codec::ParseDoubleCell(cell));
    if (IsFloatType(d.displayType))
        return codec::ParseDoubleCell(cell);
    return static_cast<double>(codec::ParseSignedCell(cell));
}

}  // namespace

// Fills def->parms[row - 1] from one sheet row, so row starts at 1 and parms must already have
// that entry. Cells are taken from left to right, and later columns rely on earlier ones: the
// default and the limits need the size and the type.
void Decode::parseRow(MessageDescriptor* def, int row)
{
    _ParameterDescriptor& d = def->parms[row - 1];
    d.index = static_cast<int16_t>(row - 1);
    d.otherAnnotation = -1;
    // Column 19 is read ahead of the loop because the default in column 16 is parsed differently
    // for text arrays.
    d.radix = RadixFromText(m_sheets->GetCell(row, 19));
    int annotations = 0;
    bool annotationsEnded = false;
    // At least 20 columns are visited, so a short row still assigns each fixed field.
    const int columns = std::max(m_sheets->GetCellCount(row), 20);
    int startCell = 0;
    for (int c = 0; c < columns; ++c) {
        const std::string cell = m_sheets->GetCell(row, c);
        switch (c) {
        case 2: d.key = cell; break;
        case 3: d.showName = cell; break;
        case 4:
            // The sheet counts bytes from 0 and startByte counts from 1. The cap of 65534 leaves
            // room for the added 1 in a uint16_t.
            startCell = static_cast<int>(std::min<uint32_t>(GetIntValueFromString(cell), 65534));
            d.startByte = static_cast<uint16_t>(startCell + 1);
            m_firstByte[def->name][d.key] = startCell;
            break;
        case 5:
            d.byteCount = ClampU16(GetIntValueFromString(cell));
            // The last byte is inclusive and counted from 0: start 4 with 2 bytes gives 5. The
            // start comes from column 4, which has been handled by now.
            m_lastByte[def->name][d.key] = startCell + d.byteCount - 1;
            break;
        case 6:
            d.byteOrder = cell == "低字节在前" ? BO_LITTLE_ENDIAN : cell == "低位在前" ? BO_LOW_BIT_FIRST : BO_BIG_ENDIAN;
            break;
        case 7:
            d.coding = cell == "补码" ? CODING_TWOS_COMPLEMENT : cell == "浮点" ? CODING_FLOAT : CODING_SIGN_MAGNITUDE;
            break;
        case 8: d.lowBit = ClampU16(GetIntValueFromString(cell)); break;
        case 9:
            d.bitCount = ClampU16(GetIntValueFromString(cell));
            // Low bit 3 with 4 bits gives high bit 6. A count of 0 would put the high bit below
            // the low one, so it is set equal to lowBit instead.
            d.highBit = d.bitCount ? static_cast<uint16_t>(d.lowBit + d.bitCount - 1) : d.lowBit;
            break;
        case 10: d.signByte = cell == "无" ? -1 : static_cast<int16_t>(std::min<uint32_t>(GetIntValueFromString(cell), 32767)); break;
        case 11: d.signBit = cell == "无" ? -1 : static_cast<int16_t>(std::min<uint32_t>(GetIntValueFromString(cell), 32767)); break;
        // A factor of 1 is stored as 0.0, the same as a cell that names no factor, so 0.0 stands
        // for no scaling.
        case 12: d.scale = (cell == "无" || cell == "1") ? 0.0 : codec::ParseDoubleCell(cell); break;
        case 13: d.displayType = DisplayTypeFromKeyword(cell); break;
        case 14: d.unit = cell; break;
        case 15: d.assignable = cell == "是" ? 1 : cell == "否" ? -1 : 0; break;
        case 16: ParseDefault(d, cell); break;
        case 17: d.upperLimit = ParseLimit(d, cell); break;
        case 18: d.lowerLimit = ParseLimit(d, cell); break;
        case 0: case 1: case 19: break;
        // Columns from 20 on hold annotations in the form "value:text", and they are read for
        // integer types only.
        default: {
            if (!IsIntegerType(d.displayType) || annotationsEnded)
                break;
            if (cell.empty()) {
                // The first empty cell closes the list, and filled cells further right are
                // ignored. A cell without a colon is merely skipped.
                annotationsEnded = true;
                break;
            }
            const std::size_t colon = cell.find(':');
            if (colon == std::string::npos || annotations >= kMaxAnnotations)
                break;
            const std::string valueText = cell.substr(0, colon);
            // The marker is searched for in the whole cell. If several annotations carry it, the
            // last one wins.
            if (cell.find("(其它)") != std::string::npos)
                d.otherAnnotation = annotations;
            d.annotationValueTexts[annotations] = valueText;
            // Only the first colon separates, so "2:mode: on" gives the value 2 and the text
            // "mode: on".
            d.annotationTexts[annotations] = cell.substr(colon + 1);
            d.annotationValues[annotations] = static_cast<int32_t>(codec::ParseSignedCell(valueText));
            d.annotationCount = ++annotations;
            break;
        }
        }
    }
    // A sign flag needs a frame byte and a bit of that byte; anything else means none.
    if (d.signByte < 1 || d.signBit < 0 || d.signBit > 7) {
        d.signByte = -1;
        d.signBit = -1;
    }
    if (d.defaultBytes.size() < d.byteCount)
        d.defaultBytes.resize(d.byteCount, 0);
}
