#pragma once
// Simulated boards in process on the in-memory adapter "mem0", and the links' set-up that reaches
// them instead of the machine's adapters.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "platform/net/MemoryNetwork.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/EepromSettings.h"

class BoardLinkSet;

class InMemoryBoards {
public:
    // Changes a board's simulator before it is made (board index, its config).
    using Configure = std::function<void(int, BoardSimConfig&)>;
    // Seeds a board's memories before it starts (board index, its simulator).
    using Prepare = std::function<void(int, BoardSim&)>;

    InMemoryBoards() = default;
    ~InMemoryBoards();
    InMemoryBoards(const InMemoryBoards&) = delete;
    InMemoryBoards& operator=(const InMemoryBoards&) = delete;

    // Adds n boards, board byte 0 .. n-1, each reporting its status every 10 ms and its EEPROM
    // holding `settings` (blank otherwise), and starts them one after the other. False, with the
    // reason in `error`, when the definitions do not load or do not know a setting; the boards
    // started before it keep running.
    bool Start(int n, const std::vector<EepromSetting>& settings = {}, const Configure& configure = {},
               const Prepare& prepare = {}, std::string* error = nullptr);
    // Stops every board, then lets go of the boards, their ports and codecs; Start may follow.
    void Stop();
    // The program's side: ports of this network, the one adapter "mem0" at 10 Gbit/s.
    void ApplyTo(BoardLinkSet& links);

    BoardSim& Sim(int index) { return *sims_[size_t(index)]; }
    MemoryNetwork& Network() { return net_; }
    // For rigs that keep their own names for the parts.
    std::vector<std::unique_ptr<Decode>>& Codecs() { return codecs_; }
    std::vector<std::unique_ptr<MemoryPort>>& Ports() { return ports_; }
    std::vector<std::unique_ptr<BoardSim>>& Sims() { return sims_; }
    const std::vector<std::unique_ptr<BoardSim>>& Sims() const { return sims_; }

private:
    MemoryNetwork net_;
    std::vector<std::unique_ptr<Decode>> codecs_;
    std::vector<std::unique_ptr<MemoryPort>> ports_;
    std::vector<std::unique_ptr<BoardSim>> sims_;
};
