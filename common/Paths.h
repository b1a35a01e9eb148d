#pragma once
// Names of the places where the system keeps its files. Paths are native, with '/'.
#include <string>

#include "platform/os/WideString.h"

// Program folder with exactly one trailing '/'; every file beside the program is named from it.
std::string GetExeDir();
// Program folder without the trailing '/'.
CString GetExeDirNoSlash();
// File name of the running program (no folder).
std::string GetExeFileName();
// The same name; used to find the program among running processes.
std::string GetExeName();
// The path's text after its last '/'; the whole text when it holds none.
CString GetFileNameFromPath(const CString& path);

// The data root standing in for the system drive, with a trailing '/'; callers append "temp/" and
// the like to it.
std::string GetSystemDrive();
WString GetSystemDriveW();
