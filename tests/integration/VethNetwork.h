#pragma once
// Private network namespaces joined by veth pairs, for board-link tests over real raw sockets.
// The PC side lives in one namespace, which the constructing thread enters (threads it starts
// afterwards inherit it); the board side lives in another. Everything is deleted again by the
// destructor, also when a test fails. Needs root and iproute2.
#include <string>
#include <sys/types.h>
#include <vector>

class VethNetwork {
public:
    // Why the environment cannot run these tests; empty when it can.
    static std::string Unavailable();

    explicit VethNetwork(int pairs);
    ~VethNetwork();
    VethNetwork(const VethNetwork&) = delete;
    VethNetwork& operator=(const VethNetwork&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::string PcAdapter(int pair) const;
    std::string BoardAdapter(int pair) const;
    const std::string& BoardNamespace() const { return boardNs_; }

    // Runs `fn` with the calling thread inside the board namespace (sockets opened there stay there).
    template <class F>
    void InBoardNamespace(F fn) {
        EnterBoard();
        fn();
        EnterPc();
    }
    // Starts a program inside the board namespace; killed and reaped by the destructor.
    pid_t SpawnInBoardNamespace(const std::vector<std::string>& argv);
    void Kill(pid_t pid);

private:
    bool Run(const std::vector<std::string>& argv);
    void RunQuietly(const std::vector<std::string>& argv);
    void RemoveStale();
    void EnterBoard();
    void EnterPc();

    bool ok_ = false;
    std::string error_;
    std::string pcNs_, boardNs_, tag_;
    int pairs_ = 0;
    int originalNs_ = -1;
    int pcNsFd_ = -1;
    int boardNsFd_ = -1;
    std::vector<pid_t> children_;
};
