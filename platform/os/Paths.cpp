/*
 * Works out the program's folder and the data folder, with overrides taking precedence over what
 * the system reports. Both overrides are globals guarded by one mutex, and an empty string means
 * unset. The setters store them with a trailing slash, so a name can be appended directly.
 */
#include "platform/os/Paths.h"

#include "platform/os/Folders.h"

#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_exeDirOverride;
std::string g_dataRootOverride;

std::string ReadSelfExe() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // readlink cuts long targets silently and adds no terminator, so a completely filled buffer
    // may be incomplete and is doubled, 4096 to 8192 and so on.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

}  // namespace

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  return dir;
}

std::string ExePath() {
  std::string real = ReadSelfExe();
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_exeDirOverride.empty()) return real;
  auto slash = real.rfind('/');
  // With override "/t/" and program "/usr/bin/app" this gives "/t/app".
  return g_exeDirOverride + (slash == std::string::npos ? real : real.substr(slash + 1));
}

std::string ExeDir() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_exeDirOverride.empty()) return g_exeDirOverride;
  }
  std::string path = ReadSelfExe();
  auto slash = path.rfind('/');
  // An unreadable link yields an empty path without a slash, which falls back to the current
  // folder.
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void SetExeDirOverride(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_exeDirOverride = WithSlash(dir);
}

std::string DataRoot() {
  std::string root;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Copied under the lock so that the folder creation below runs without holding it.
    root = g_dataRootOverride;
  }
  if (root.empty()) {
    const char* env = std::getenv("ZORVIK_SYSTEM_ROOT");
    root = (env && *env) ? std::string(env) : HomeDir() + "/.local/share/zorvik";
  }
  root = WithSlash(root);
  // A system drive always exists; make the stand-in exist too.
  MakeDirs(root);
  return root;
}

void SetDataRootOverride(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_dataRootOverride = WithSlash(dir);
}

}  // namespace platform
