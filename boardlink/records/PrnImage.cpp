/*
 * Takes over a PRN buffer and fills the record's geometry from its header.
 */
#include "boardlink/records/PrnImage.h"

#include "common/DataCipher.h"
#include "common/PrnHeader.h"

#include <cstring>
#include <utility>

bool AttachPrnBuffer(PrnImage& record, std::vector<uint8_t> buffer)
{
    if (buffer.size() < kPrnHeaderSize)
        return false;
    // Only this copy is deciphered; the stored buffer keeps its header as it came.
    uint8_t copy[kPrnHeaderSize];
    std::memcpy(copy, buffer.data(), kPrnHeaderSize);
    DecryptPrnHeaderIfNeeded(copy);
    const PRN_HEADER header = PRN_HEADER::FromBytes(copy);
    record.buffer = std::move(buffer);
    record.bytesPerLine = int32_t(header.bytesPerLine);
    record.width = int32_t(header.width);
    record.height = int32_t(header.height);
    // Must follow the move, since it points into the record's own buffer.
    record.data = record.buffer.data() + kPrnHeaderSize;
    record.present = 1;
    return true;
}
