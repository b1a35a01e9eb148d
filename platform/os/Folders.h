#pragma once
// Folders: create, list (sorted by name, case-insensitively), delete.
#include <string>
#include <vector>

namespace platform {

struct DirEntry {
  std::string name;  // name inside the folder, no path
  bool isDir = false;
};

// Creates one folder level; true when it exists afterwards. The parent must exist.
bool MakeDir(const std::string& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool MakeDirs(const std::string& path);
bool IsDirectory(const std::string& path);

// Entries of a folder without "." and "..", sorted by name case-insensitively (ties by bytes),
// so nothing depends on the order the file system returns them in. false when it cannot be read.
bool ListDir(const std::string& folder, std::vector<DirEntry>& out);

// Case-insensitive (ASCII) comparison used for every listing; ties broken by the bytes.
bool NameLess(const std::string& a, const std::string& b);

// Deletes one file (or symbolic link); true on success.
bool RemoveFile(const std::string& path);
// Deletes a folder with everything in it, read-only entries included. Symbolic links are removed,
// never followed. Failures of single entries are skipped; true when the folder is gone.
bool RemoveTree(const std::string& path);

}  // namespace platform
