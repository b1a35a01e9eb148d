#pragma once
// Where the program lives and where its shared data goes.
#include <string>

namespace platform {

// Folder of the running program with a trailing '/'. Tests point it elsewhere.
std::string ExeDir();
// Full path of the running program (/proc/self/exe), or the override's folder + program name.
std::string ExePath();
// "" restores the real folder; otherwise the given folder (a trailing '/' is added when missing).
void SetExeDirOverride(const std::string& dir);

// Data root standing in for the Windows system drive, with a trailing '/':
// $ZORVIK_SYSTEM_ROOT when set, else $HOME/.local/share/zorvik. Created when missing.
std::string DataRoot();
// "" restores the environment's choice.
void SetDataRootOverride(const std::string& dir);

// Appends '/' unless the text is empty or already ends with one.
std::string WithSlash(std::string dir);

}  // namespace platform
