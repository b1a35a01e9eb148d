/*
 * Runs a board link against a simulated board over an in-memory adapter and records what the link
 * sends. StartBoard opens the listener before it starts the board and the link, so the listener
 * hears the traffic from the first frame, then waits until the link reports a connection. TakeSent
 * empties the listener and keeps the PC's frames, which HeardFrames sorts by command word or lock
 * frame. Since the link receives on its own thread, results are awaited through Eventually rather
 * than after a fixed delay.
 */
#include "tests/boardlink/support/BoardSimLink.h"

#include <chrono>
#include <thread>

#include "boardlink/link/LockFrame.h"
#include "boardlink/link/NetPacketHeader.h"
#include "common/FileIO.h"
#include "common/LogFile.h"
#include "platform/os/Folders.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace simlink {

bool Eventually(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look after the deadline, in case the condition came true during the final sleep.
    return condition();
}

void ConnectLink(Cwinpcap& link, MemoryNetwork& net, Decode* codec) {
    link.SetPortFactory(net.Factory());
    link.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
    link.SetLinkSpeedSource([](const std::string&) { return 0.0; });
    link.SetBoardIndex(-1);
    link.SetCodec(codec);
    link.SetTimeout(5.0);
    // Started last, so the thread finds the port factory, the codec and the timeout in place.
    link.StartReceiveThread();
}

size_t HeardFrames::CountCommand(uint32_t word) const {
    size_t n = 0;
    for (const auto& f : frames)
        if (f.size() >= 28 && NetPacketHeader::GetCommandWord(f.data()) == word) ++n;
    return n;
}

std::vector<std::vector<uint8_t>> HeardFrames::LockFrames() const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& f : frames)
        if (LockFrame::IsLockFrame(f.data(), f.size())) out.push_back(f);
    return out;
}

std::vector<uint32_t> HeardFrames::CommandWords() const {
    std::vector<uint32_t> out;
    for (const auto& f : frames)
        if (f.size() >= 28) out.push_back(NetPacketHeader::GetCommandWord(f.data()));
    return out;
}

BoardSimConfig BoardSimLinkTest::DefaultConfig() {
    BoardSimConfig config;
    config.statusInterval = 0.01;
    return config;
}

void BoardSimLinkTest::StartBoard(BoardSimConfig config) {
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    hostCodec_ = LoadBoardDefinitions();
    // The board gets a Decode of its own, so the two sides, running at the same time, do not share
    // one object.
    simCodec_ = LoadBoardDefinitions();
    ASSERT_NE(hostCodec_, nullptr);
    ASSERT_NE(simCodec_, nullptr);
    boardPort_ = net_.Attach("mem0");
    listener_ = net_.CreatePort();
    ASSERT_EQ(listener_->Open("mem0"), 0);
    board_ = std::make_unique<BoardSim>(*boardPort_, *simCodec_, config);
    board_->Start();
    ConnectLink(link_, net_, hostCodec_.get());
    ASSERT_TRUE(Eventually([this] { return link_.IsConnected() != 0; }));
}

void BoardSimLinkTest::TearDown() {
    link_.StopReceiveThread();
    // The board exists only if StartBoard got that far; a failed ASSERT there returns early.
    if (board_) board_->Stop();
    ProgramFolderTest::TearDown();
}

HeardFrames BoardSimLinkTest::TakeSent() {
    HeardFrames heard;
    RawFrame f;
    while (listener_->Receive(f, 0) == 1)
        if (f.bytes.size() >= 16 && NetPacketHeader::GetType(f.bytes.data()) == NetPacketHeader::kTypeToBoard)
            heard.frames.push_back(f.bytes);
    return heard;
}

void BoardSimLinkTest::WaitForBoardReports() {
    ASSERT_TRUE(Eventually([this] { return link_.GetParamValue("头板信息", "HeaderType") != 0; }));
    ASSERT_TRUE(Eventually([this] {
        // Zero counts as not yet received, so the wait ends only when the pulse widths of heads 0
        // to 7 are all nonzero.
        for (int h = 0; h < 8; ++h)
            if (link_.GetParamValue("电压状态", "PluseWidth" + std::to_string(h)) == 0) return false;
        return true;
    }));
}

std::string BoardSimLinkTest::DayLog() const { return ReadTextFile(GetDayLogPath()); }

}  // namespace simlink
