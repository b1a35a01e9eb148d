#pragma once
// The band senders of all boards take turns at the adapters, one chunk a turn. On a wire the
// adapter holds a sender back; a virtual link takes frames as fast as a core can hand them over,
// and nine senders raised above normal would then hold every core the program may run on, the
// operator's window included. At most one sender fewer than those cores sends at once (at least
// one), so one core stays for the rest of the program.
#include <condition_variable>
#include <mutex>

class BandTurns {
public:
    explicit BandTurns(int turns);
    BandTurns(const BandTurns&) = delete;
    BandTurns& operator=(const BandTurns&) = delete;

    // The one the program's senders share, sized from the cores the process may run on.
    static BandTurns& Shared();
    static int TurnsForCores(int cores) { return cores > 1 ? cores - 1 : 1; }

    int Turns() const { return turns_; }
    // Waits for a free turn; every Take is matched by one Give.
    void Take();
    void Give();

    class Held {
    public:
        explicit Held(BandTurns& turns) : turns_(turns) { turns_.Take(); }
        ~Held() { turns_.Give(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        BandTurns& turns_;
    };

private:
    const int turns_;
    int free_;
    std::mutex mutex_;
    std::condition_variable freed_;
};
