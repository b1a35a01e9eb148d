#include "boardlink/link/BoardNamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

BoardNamedMutex::~BoardNamedMutex() { Release(); }

std::string BoardNamedMutex::RuntimeFolder() {
    for (const char* var : {"ZORVIK_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
        const char* dir = std::getenv(var);
        if (dir != nullptr && *dir != '\0') return std::string(dir) + "/";
    }
    return "/tmp/";
}

bool BoardNamedMutex::TryCreate(const std::string& name) {
    Release();
    // Names are decimal numbers; anything else cannot reach outside the folder either.
    if (name.empty() || name.find('/') != std::string::npos) return false;
    const std::string path = RuntimeFolder() + "zorvik-board-" + name + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void BoardNamedMutex::Release() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}
