/*
 * Answers where the program and its data live by reshaping the paths that the platform layer
 * reports. Narrow results keep the platform's text, and wide ones pass through Utf8ToUtf16.
 * Nothing is cached here, so each call asks the platform again.
 */
#include "common/Paths.h"

#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

namespace {

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  // "/opt/app/run" gives "run"; a path that ends in '/' gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string GetExeDir() { return platform::ExeDir(); }

CString GetExeDirNoSlash() {
  std::string dir = platform::ExeDir();
  // The size test keeps a folder that is just "/" from becoming an empty string.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return platform::Utf8ToUtf16(dir);
}

std::string GetExeFileName() { return BaseName(platform::ExePath()); }

std::string GetExeName() { return BaseName(platform::ExePath()); }

CString GetFileNameFromPath(const CString& path) {
  auto slash = path.rfind(u'/');
  return slash == CString::npos ? path : path.substr(slash + 1);
}

std::string GetSystemDrive() { return platform::DataRoot(); }

WString GetSystemDriveW() { return platform::Utf8ToUtf16(platform::DataRoot()); }
