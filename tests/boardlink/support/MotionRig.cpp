/*
 * Runs MotionControl against a BoardSim over an in-memory network, while a second port on the same
 * network records the traffic. StartBoard wires the parts in dependency order and must come before
 * the helpers that use the link, the message set or the listener. Tests then wait with Eventually
 * and collect the PC's commands with TakeSent. TearDown takes the parts down starting with the
 * motion control, which refers to the others.
 */
#include "tests/boardlink/support/MotionRig.h"

#include <chrono>
#include <thread>

#include "boardlink/link/NetPacketHeader.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "platform/os/Folders.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace motiontest {

namespace {
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool Eventually(const std::function<bool()>& condition, double seconds)
{
    const double end = WallSeconds() + seconds;
    while (WallSeconds() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last check catches a condition that came true during the final sleep, and makes a wait
    // of zero seconds still test once.
    return condition();
}

ScaledClock::ScaledClock(double scale) : scale_(scale), start_(WallSeconds()) {}

double ScaledClock::Seconds() { return (WallSeconds() - start_) * scale_; }

void ScaledClock::SleepMs(int ms)
{
    if (ms <= 0) return;
    // At scale 50 a sleep of 40 ms takes 0.8 ms of real time; one of 1000 ms would take 20 ms and
    // is raised to 100 ms below.
    double seconds = ms / 1000.0 / scale_;
    // Settle sleeps still give the board's status frames (and the sensor debounce) time to follow.
    if (ms >= 100 && seconds < 0.1) seconds = 0.1;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

uint32_t Sent::Word(size_t offset) const
{
    // Returns 0 when four bytes don't fit at the offset, which looks the same as a stored zero.
    // Words are big-endian: 00 00 01 02 reads as 258.
    if (offset + 4 > bytes.size()) return 0;
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 |
           bytes[offset + 3];
}

void MotionRig::SetUp()
{
    ProgramFolderTest::SetUp();
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
}

void MotionRig::TearDown()
{
    // The motion control refers to the store, the message set and the clock, so it goes first. The
    // receive thread and the board stop before the link is destroyed. The null checks cover a test
    // that never got as far as StartBoard.
    motion_.reset();
    if (link_) link_->StopReceiveThread();
    if (board_) board_->Stop();
    link_.reset();
    store_.reset();
    set_.reset();
    ProgramFolderTest::TearDown();
}

void MotionRig::WriteExeFile(const std::string& name, const std::string& text)
{
    ASSERT_TRUE(WriteBinaryFile(Exe(name), text.data(), int32_t(text.size())));
}

void MotionRig::StartBoard(double clockScale)
{
    simCodec_ = LoadBoardDefinitions();
    // A failed ASSERT leaves only this function, so the test body goes on with a partly built rig
    // unless it checks for the failure.
    ASSERT_NE(simCodec_, nullptr);
    set_ = std::make_unique<MessageSet>(LoadBoardDefinitions());
    boardPort_ = net_.Attach("mem0");
    listener_ = net_.CreatePort();
    ASSERT_EQ(listener_->Open("mem0"), 0);
    BoardSimConfig config;
    config.statusInterval = 0.002;
    board_ = std::make_unique<BoardSim>(*boardPort_, *simCodec_, config);
    board_->Start();

    link_ = std::make_unique<Cwinpcap>();
    link_->SetPortFactory(net_.Factory());
    link_->SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
    link_->SetLinkSpeedSource([](const std::string&) { return 0.0; });
    link_->SetBoardIndex(-1);
    link_->SetCodec(set_->GetCodec());
    link_->SetTimeout(1.0);
    // The port factory, adapter source and codec are set before the receive thread starts.
    link_->StartReceiveThread();
    ASSERT_TRUE(Eventually([this] { return link_->IsConnected() != 0; }));
    ASSERT_TRUE(Eventually([this] { return link_->GetParamValue("板卡状态", "InitStatus") == 1.0; }));

    store_ = std::make_unique<CParamStore>();
    store_->SetCodec(set_->GetMap(), set_->GetCodec());
    store_->SetBoardList({link_.get()});

    clock_ = std::make_unique<ScaledClock>(clockScale);
    motion_ = std::make_unique<MotionControl>(state_, *set_, *store_);
    motion_->SetBoards({link_.get()});
    motion_->SetClock(clock_.get());
    motion_->SetLinkLostTest([this] { return link_->IsConnected() == 0; });
    // shown_ is filled under the same lock that ShownMessages takes to copy it.
    motion_->SetShowMessage([this](const std::string& zh, const std::string& en, int board, bool) {
        std::lock_guard<std::mutex> hold(shownLock_);
        shown_.push_back({zh, en, board});
    });
    motion_->SetParameterWriter([this](const std::string& name) { writtenParameters_.push_back(name); });
    motion_->SetHostMessage([this](uint32_t) {
        ++hostMessages_;
        return intptr_t(0);
    });
    // Drops the frames sent while connecting, so a test's first TakeSent holds only what came
    // after StartBoard.
    TakeSent();
}

void MotionRig::SetSetting(const std::string& key, double value)
{
    set_->GetCodec()->setValue(set_->GetMessage("EEPROM设置"), key, value);
}

void MotionRig::SetBoardMotorSpeed(int motor, double speed)
{
    _Message* m = link_->GetMessage("参数设置");
    ASSERT_NE(m, nullptr);
    Decode* codec = set_->GetCodec();
    codec->InitMessage(m);
    codec->setValue(m, "maxspeed", speed);
    codec->setValue(m, "minspeed", 1);
    codec->setValue(m, "motorid", motor);
    // rawbuf is what gets sent, so packing comes after the last setValue and before the send.
    codec->recode_msg(m, m->rawbuf);
    ASSERT_EQ(link_->SendPacketWithRetry(m->rawbuf, uint32_t(codec->getMsgRawLength(m))), 0);
}

void MotionRig::SettleSensors()
{
    const uint16_t start = link_->GetStatusFrameCount();
    // The cast keeps the difference right when the 16-bit counter wraps: from 65530 to 7 is 13
    // frames, enough to pass.
    ASSERT_TRUE(Eventually([&] { return uint16_t(link_->GetStatusFrameCount() - start) > 12; }));
}

std::vector<Sent> MotionRig::TakeSent()
{
    std::vector<Sent> sent;
    RawFrame f;
    // A zero timeout drains what is already queued without waiting for more. The size test guards
    // the header reads, and the type test leaves out frames coming from the board.
    while (listener_->Receive(f, 0) == 1) {
        if (f.bytes.size() < 28 || NetPacketHeader::GetType(f.bytes.data()) != NetPacketHeader::kTypeToBoard) continue;
        // A frame the board did not acknowledge in time goes out again under its sequence number:
        // still one command. The link sends one frame at a time, so a resend follows its original.
        const uint32_t sequence = NetPacketHeader::GetSequence(f.bytes.data());
        // haveSent_ keeps a very first frame with sequence 0 from being taken for a resend, since
        // lastSequence_ also starts at 0.
        if (haveSent_ && sequence == lastSequence_) continue;
        haveSent_ = true;
        lastSequence_ = sequence;
        sent.push_back({NetPacketHeader::GetCommandWord(f.bytes.data()), f.bytes});
    }
    return sent;
}

std::vector<Shown> MotionRig::ShownMessages()
{
    std::lock_guard<std::mutex> hold(shownLock_);
    return shown_;
}

std::vector<Sent> MotionRig::WithCommand(const std::vector<Sent>& sent, uint32_t command)
{
    std::vector<Sent> out;
    for (const Sent& s : sent)
        if (s.command == command) out.push_back(s);
    return out;
}

}  // namespace motiontest
