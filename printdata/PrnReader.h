#pragma once
// Opening a PRN file for the engine: header read, deciphered and normalised.
#include "printdata/PrnGeometry.h"
#include "printdata/PrnInputFile.h"

#include <memory>
#include <string>

// Opens `path`, reads its header into `geometry` (zeroed by the caller) and returns the stream
// positioned at the first channel line. Null when the file cannot be opened or its header is
// refused; `error` (optional) then says why.
std::unique_ptr<PrnInputFile> OpenPrnForReading(const std::string& path, PrnGeometry& geometry,
                                                uint32_t headCount, PrnError* error = nullptr);
