#pragma once
// A named mutex across processes: an exclusive flock on a lock file in the runtime folder
// ($ZORVIK_RUNTIME_DIR, else $XDG_RUNTIME_DIR, else ".zorvik-runtime/" in the user's home, made
// 0700 when missing).
// Holding it binds one program to one board; the lock goes with the holder's process, so another
// program can bind after it ends.
//
// Only a folder of our own user that nobody else may write is used, and the file is made 0600
// without following a symbolic link: otherwise any local user could hold the lock (or plant a
// link) and keep every board from binding.
#include <string>

class BoardNamedMutex {
public:
    BoardNamedMutex() = default;
    ~BoardNamedMutex();
    BoardNamedMutex(const BoardNamedMutex&) = delete;
    BoardNamedMutex& operator=(const BoardNamedMutex&) = delete;

    // Takes the mutex of that name; false when another holder has it or it cannot be made safely
    // (Problem() then says why).
    bool TryCreate(const std::string& name);
    bool Held() const { return fd_ >= 0; }
    void Release();
    // Why the last TryCreate failed; empty after a success.
    const std::string& Problem() const { return problem_; }

    static std::string RuntimeFolder();

private:
    int fd_ = -1;
    std::string problem_;
};
