#pragma once
// The checked path of a zip entry below the staging folder.
#include <string>
#include <vector>

struct ZipEntryPath {
    std::vector<std::string> parts;  // folders, then the file (none for a folder entry)
    bool isFolder = false;           // the name ends with a separator
};

// UTF-8 when the entry's flag says so, else GBK. Both separators split. False for a name that
// would leave the folder: "..", a leading separator, a leading drive letter, a NUL or no name.
bool ParseZipEntryName(const std::string& rawName, bool utf8, ZipEntryPath& out);
