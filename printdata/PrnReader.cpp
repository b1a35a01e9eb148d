#include "printdata/PrnReader.h"

#include <array>

std::unique_ptr<PrnInputFile> OpenPrnForReading(const std::string& path, PrnGeometry& geometry,
                                                uint32_t headCount, PrnError* error)
{
    PrnError dummy;
    PrnError& err = error ? *error : dummy;
    auto file = std::make_unique<PrnInputFile>();
    if (path.empty() || !file->Open(path)) {
        err = PrnError::OpenFailed;
        return nullptr;
    }
    std::array<uint8_t, kPrnHeaderSize> header{};
    const size_t got = file->Read(header.data(), header.size());
    uint32_t dataStart = 0;
    // A legacy file may hold fewer than 84 bytes in all; its missing bytes read as zero.
    if (got < kPrnLegacyHeaderSize) {
        err = PrnError::ShortHeader;
        return nullptr;
    }
    err = ParsePrnHeader(header.data(), headCount, geometry, dataStart);
    if (err != PrnError::None)
        return nullptr;
    if (dataStart == kPrnHeaderSize && got < kPrnHeaderSize) {
        err = PrnError::ShortHeader;
        return nullptr;
    }
    // The legacy layout starts its data at 48: open afresh and seek there.
    if (dataStart != kPrnHeaderSize && (!file->Reopen() || !file->Seek(dataStart))) {
        err = PrnError::OpenFailed;
        return nullptr;
    }
    return file;
}
