#pragma once
// A crash at a chosen point: the work runs in a forked child that is killed (SIGKILL) at its
// n-th system-call stop, so a test can walk a crash through every step of a file update.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace crashtest {

enum class Run { Killed, Finished, Failed };

// The child runs prepare, then work; its system-call stops are counted from the start of work.
// Killed: the child was killed at stop `killAt` (from 1); Finished: the work ended before that.
inline Run RunKilledAtStop(int killAt, const std::function<void()>& prepare, const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child < 0) return Run::Failed;
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        prepare();
        ::raise(SIGSTOP);  // the count starts here
        work();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return Run::Failed;
    for (int stops = 0;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) != 0) return Run::Failed;
        if (::waitpid(child, &status, 0) != child) return Run::Failed;
        if (WIFEXITED(status) || WIFSIGNALED(status)) return Run::Finished;
        if (++stops == killAt) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return Run::Killed;
        }
    }
}

}  // namespace crashtest
