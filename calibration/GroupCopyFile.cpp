/*
 * Packs doubles into bytes with shifts and unpacks them with the mirrored shifts, so the file
 * layout does not depend on the machine's byte order; both loops must change together.
 * WriteGroupCopy and TakeGroupCopy meet only through the path from GroupCopyPath.
 */
#include "calibration/GroupCopyFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/FileIO.h"
#include "common/Paths.h"
#include "platform/os/Folders.h"
#include "platform/os/ReplaceFile.h"

std::string GroupCopyPath() { return GetExeDir() + "group_copy.bin"; }

bool WriteGroupCopy(const std::vector<double>& millimetres) {
    std::vector<unsigned char> bytes;
    bytes.reserve(millimetres.size() * 8);
    for (double value : millimetres) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // Low byte first: 1.0 has the bits 3FF0000000000000h and is stored as 00 00 00 00 00 00 F0
        // 3F.
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
    return platform::ReplaceFileAtomically(GroupCopyPath(), bytes.data(), bytes.size());
}

GroupCopyContents TakeGroupCopy() {
    GroupCopyContents out;
    const std::string path = GroupCopyPath();
    int32_t length = 0;
    const std::unique_ptr<char[]> data = ReadBinaryFile(path, length);
    // Runs before the checks so that no early return below can skip it; the content is already in
    // memory.
    platform::RemoveFile(path);
    // An empty file ends as kMissing too, so an empty list written earlier reads back like no
    // file.
    if (!data || length <= 0) return out;
    if (length % 8 != 0) {
        out.status = GroupCopyContents::kOddSize;
        return out;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.get());
    for (int32_t at = 0; at < length; at += 8) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= uint64_t(bytes[at + i]) << (8 * i);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
            out.values.clear();
            out.status = GroupCopyContents::kNotFinite;
            return out;
        }
        out.values.push_back(value);
    }
    out.status = GroupCopyContents::kRead;
    return out;
}
