#include "boardlink/link/BoardNamedMutex.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Closes a descriptor at the end of a scope unless it was taken.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
    int Take() {
        const int out = fd;
        fd = -1;
        return out;
    }
};

// The runtime folder; `own` tells whether it is our fallback rather than one the environment names.
std::string Folder(bool& own) {
    own = false;
    for (const char* var : {"ZORVIK_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
        const char* dir = std::getenv(var);
        if (dir != nullptr && *dir != '\0') return std::string(dir) + "/";
    }
    // Not the shared temp folder: another user could make our name there first and keep every
    // board from binding. A folder in our own home is ours alone.
    own = true;
    const char* home = std::getenv("HOME");
    std::string folder = home != nullptr && *home != '\0' ? home : "";
    if (folder.empty()) {
        if (const passwd* user = getpwuid(geteuid()); user != nullptr && user->pw_dir != nullptr) folder = user->pw_dir;
    }
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    return folder + ".zorvik-runtime/";
}

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// A folder nobody but our user may write: ours, not writable by group or others.
std::string FolderProblem(const struct stat& st, const std::string& folder) {
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (st.st_uid != geteuid()) return folder + " belongs to uid " + std::to_string(st.st_uid);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return folder + " is writable by other users";
    return {};
}

}  // namespace

BoardNamedMutex::~BoardNamedMutex() { Release(); }

std::string BoardNamedMutex::RuntimeFolder() {
    bool own = false;
    return Folder(own);
}

bool BoardNamedMutex::TryCreate(const std::string& name) {
    Release();
    problem_.clear();
    // Names are decimal numbers; anything else cannot reach outside the folder either.
    if (name.empty() || name.find('/') != std::string::npos) {
        problem_ = "bad name \"" + name + "\"";
        return false;
    }
    bool own = false;
    const std::string folder = Folder(own);
    if (folder.empty()) {
        problem_ = "no runtime folder: neither a runtime folder nor a home is set";
        return false;
    }
    // Our own fallback folder is made private; folders named by the environment must exist.
    if (own && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem_ = Why("cannot make " + folder);
        return false;
    }
    Fd dir;
    dir.fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (dir.fd < 0 || fstat(dir.fd, &st) != 0) {
        problem_ = Why("cannot open " + folder);
        return false;
    }
    problem_ = FolderProblem(st, folder);
    if (!problem_.empty()) return false;

    const std::string file = "zorvik-board-" + name + ".lock";
    Fd lock;
    lock.fd = openat(dir.fd, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock.fd < 0) {
        problem_ = errno == ELOOP ? folder + file + " is a symbolic link" : Why("cannot open " + folder + file);
        return false;
    }
    if (fstat(lock.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        problem_ = folder + file + " is not a file of our own";
        return false;
    }
    // A file left by an older build may be readable by others: ours alone from now on.
    if ((st.st_mode & 0777) != 0600 && fchmod(lock.fd, 0600) != 0) {
        problem_ = Why("cannot restrict " + folder + file);
        return false;
    }
    if (flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        problem_ = errno == EWOULDBLOCK ? folder + file + " is held by another program"
                                        : Why("cannot lock " + folder + file);
        return false;
    }
    fd_ = lock.Take();
    return true;
}

void BoardNamedMutex::Release() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}
