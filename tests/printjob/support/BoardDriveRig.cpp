/*
 * Builds the simulated boards first, then the codec, the store, the links and the drive that
 * depend on them, and takes them apart in the opposite direction. The constructor leaves the links
 * stopped; Connect starts them and waits until the boards are heard. A separate port on the same
 * in-memory network picks up the traffic, and TakeDriveWords drains it and sorts the drive words
 * by board.
 */
#include "BoardDriveRig.h"

#include <chrono>
#include <set>
#include <thread>
#include <utility>

#include "boardlink/link/NetPacketHeader.h"

namespace jobtest {

namespace {
// Each byte is widened before its shift, so a first byte of 0x80 or more cannot run into the sign
// of an int. Bytes 00 00 01 02 give 258.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
}  // namespace

bool Eventually(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more test after the deadline catches a condition that came true during the last sleep,
    // and gives a wait of zero seconds one try.
    return condition();
}

BoardDriveRig::BoardDriveRig(int boards) : BoardDriveRig(boards, [](int, BoardSimConfig&) {}) {}

BoardDriveRig::BoardDriveRig(int boards, const std::function<void(int, BoardSimConfig&)>& configure)
    : boardCount(boards)
{
    simulated.Start(boards, {}, configure);
    listener = simulated.Network().CreatePort();
    listener->Open("mem0");

    messages = std::make_unique<MessageSet>();
    Decode* codec = messages->GetCodec();
    codec->setValue(messages->GetMessage("EEPROM设置"), "m_v5", 1);
    store = std::make_unique<CParamStore>();
    store->SetCodec(messages->GetMap(), codec);
    links = std::make_unique<BoardLinkSet>();
    links->SetBoardCount(boards);
    links->SetCodec(codec);
    // A silent board counts as gone after 1 s.
    links->SetNetworkTimeout(1.0);
    simulated.ApplyTo(*links);
    store->SetBoardList(links->Boards());

    lamps.Set(LampSlots::kRunning, 3);
    // Slots 1 and 2 go with kAlarmLampBit (bit 9) and kBusyLampBit (bit 10) in the header, so
    // change them together.
    lamps.Set(LampSlots::kAlarm, 1);
    lamps.Set(LampSlots::kBusy, 2);
    lamps.Set(LampSlots::kSignal, -1);
    lamps.Set(LampSlots::kIdle, -1);
    motion = std::make_unique<MotionControl>(state, *messages, *store);
    motion->SetBoards(links->Boards());
    motion->SetLinkLostTest([this] { return links->IsLinkLost(); });
    drive = std::make_unique<PeripheralDrive>(state, *messages, *store, *motion, lamps);
    drive->SetBoards(links->Boards());
    drive->SetWarnLightTest([] { return true; });
    drive->SetLog([this](int code, const std::string& text) { links->WriteLog(code, text); });
}

BoardDriveRig::~BoardDriveRig()
{
    // Users go before what they use: the drive refers to the motion control, whose link test reads
    // `links` through `this`. The simulated network stops last, once no link needs it.
    drive.reset();
    motion.reset();
    links.reset();
    simulated.Stop();
}

bool BoardDriveRig::Connect(double seconds)
{
    links->StartBoardLinks();
    links->StartLinkWatchdog();
    return Eventually(
        [this] {
            for (Cwinpcap* link : links->Boards())
                if (link->IsConnected() == 0) return false;
            return links->GetMissedCycles() == 0;
        },
        seconds);
}

std::vector<std::vector<uint32_t>> BoardDriveRig::TakeDriveWords()
{
    std::vector<std::vector<uint32_t>> words(static_cast<size_t>(boardCount));
    std::set<std::pair<int, uint32_t>> seen;  // board, sequence: a retry is the same word
    RawFrame f;
    while (listener->Receive(f, 0) == 1) {
        const uint8_t* p = f.bytes.data();
        // The length test comes first because the reads below reach into the header and the
        // parameters.
        if (f.bytes.size() < 32 || NetPacketHeader::GetType(p) != NetPacketHeader::kTypeToBoard) continue;
        if (NetPacketHeader::GetCommandWord(p) != PeripheralDrive::kBandIndex || Be32(p + 20) != 1) continue;
        const int board = p[0];
        if (board >= boardCount) continue;
        // Retries are recognised within one call only, since the set starts empty each time.
        if (!seen.insert({board, NetPacketHeader::GetSequence(p)}).second) continue;
        words[size_t(board)].push_back(Be32(p + NetPacketHeader::kOffsetParameters));
    }
    return words;
}

}  // namespace jobtest
