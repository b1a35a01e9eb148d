#pragma once
// Creating, listing, pruning and deleting folders.
#include <string>
#include <vector>

#include "platform/os/WideString.h"

// Creates the one folder the path names (the parent must exist); an existing folder is fine.
// Linux has no hidden attribute, so `hidden` changes nothing.
void CreateFolder(const std::string& path, bool hidden);

// Deletes the folder with everything in it (read-only entries too); symbolic links inside are
// removed, never followed. An empty path or a missing folder does nothing.
void DeleteFolderTree(const CString& folder);
void DeleteFolderTree(const std::string& folder);

// Appends folder + "/" + name for every file and subfolder, sorted by name case-insensitively.
// A folder that cannot be read leaves the list as it was.
void ListFolder(const std::string& folder, std::vector<std::string>& list);

// Keeps the newest keep + 1 dated log files ("_YYYY-MM-DD.txt", newest = last by name) in the
// folder GetExeDir() + name and deletes the older ones. "error.txt" and every other file are never
// touched, whatever order the file system lists them in. Returns true.
bool PruneFolder(const std::string& name, int keep);
