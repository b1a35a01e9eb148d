#pragma once
// Unpacking a software package (a zip archive) into the staging folder. Every entry must stay
// inside the destination: names that climb out ("..", absolute, drive letters), links, devices,
// names cut by the name buffer, entries whose byte count or CRC-32 differs from the declared ones,
// and packages whose declared sizes do not fit the free disk space (less a margin) refuse the whole
// package.
#include <string>

typedef void* unzFile;

// Unpacks every entry of the archive under destination. False when the archive cannot be read or
// an entry is refused or cannot be written; what was written so far stays.
bool ExtractZipPackage(const std::string& archivePath, const std::string& destination);

// Writes the archive's current entry under destination (with a trailing '/'). A target that
// already exists (a name held twice) is moved to the same path under destination + "old/".
bool ExtractCurrentZipEntry(unzFile zip, const std::string& destination);
