/*
 * mkdtemp makes the folder in the constructor, the destructor removes the tree, and in between
 * operator/ joins a file name to its path.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <cstdlib>
#include <string>

#include "platform/os/Folders.h"

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zorvik-test-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    // An empty path marks a failed mkdtemp; the destructor then removes nothing.
    path_ = made ? std::string(made) + "/" : std::string();
  }
  ~TempDir() {
    if (!path_.empty()) platform::RemoveTree(path_.substr(0, path_.size() - 1));
  }
  // A copy would remove the same folder a second time.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // With a trailing '/'.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};
