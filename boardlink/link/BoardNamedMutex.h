#pragma once
// A named mutex across processes: an exclusive flock on a lock file in the runtime folder
// ($ZORVIK_RUNTIME_DIR, else $XDG_RUNTIME_DIR, else /tmp). Holding it binds one program to one
// board; the lock goes with the holder's process, so another program can bind after it ends.
#include <string>

class BoardNamedMutex {
public:
    BoardNamedMutex() = default;
    ~BoardNamedMutex();
    BoardNamedMutex(const BoardNamedMutex&) = delete;
    BoardNamedMutex& operator=(const BoardNamedMutex&) = delete;

    // Takes the mutex of that name; false when another holder has it (or it cannot be made).
    bool TryCreate(const std::string& name);
    bool Held() const { return fd_ >= 0; }
    void Release();

    static std::string RuntimeFolder();

private:
    int fd_ = -1;
};
