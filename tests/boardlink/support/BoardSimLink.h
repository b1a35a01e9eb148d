#pragma once
// A board link of the program against a simulated board in process, with a listener on the same
// in-memory adapter that hears every frame of both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "platform/net/MemoryNetwork.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardSim.h"

namespace simlink {

// Polls a condition that another thread makes true; false after a generous bound.
bool Eventually(const std::function<bool()>& condition, double seconds = 30);

// Points the link at the one in-memory adapter "mem0", unbound, decoding with `codec`, and starts
// its receive thread.
void ConnectLink(Cwinpcap& link, MemoryNetwork& net, Decode* codec);

// Frames the PC sent, as the listener heard them.
struct HeardFrames {
    std::vector<std::vector<uint8_t>> frames;
    // Frames whose command word (bytes 24-27) equals `word`.
    size_t CountCommand(uint32_t word) const;
    // Frames whose command word has this top byte and, for the lock frames, this mode and code.
    std::vector<std::vector<uint8_t>> LockFrames() const;
    std::vector<uint32_t> CommandWords() const;
};

class BoardSimLinkTest : public ProgramFolderTest {
protected:
    // Starts the board with `config` (status every 10 ms unless set) and brings the link up.
    void StartBoard(BoardSimConfig config = DefaultConfig());
    void TearDown() override;
    static BoardSimConfig DefaultConfig();

    // Frames the PC has sent since the last call (listener drained).
    HeardFrames TakeSent();
    // Waits until the board's head-board report and every head's pulse width have arrived.
    void WaitForBoardReports();
    // Today's log text beside the program.
    std::string DayLog() const;

    MemoryNetwork net_;
    std::unique_ptr<Decode> hostCodec_;
    std::unique_ptr<Decode> simCodec_;
    std::unique_ptr<RawPort> boardPort_;
    std::unique_ptr<RawPort> listener_;
    std::unique_ptr<BoardSim> board_;
    Cwinpcap link_;
};

}  // namespace simlink
