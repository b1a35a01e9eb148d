/*
 * Plays the board's side of the link: it takes frames from a raw port, checks and performs them,
 * and sends back acknowledgements, block replies and status frames. Poll does one round, called
 * directly or in a loop on the thread that Start creates. Acknowledgements and block replies are
 * stamped, then pass through Reply, which applies the planned faults, and reach the port in
 * Transmit, at once or later through FlushPending. One recursive mutex guards the state that the
 * polling thread shares with the accessors, so these can be called while the simulator runs.
 */
#include "tools/boardsim/BoardSim.h"

#include <algorithm>

#include "boardlink/link/NetPacketHeader.h"
#include "codec/Decode.h"
#include "boardlink/link/WireBytes.h"
#include "platform/net/RawPort.h"
#include "tools/boardsim/BoardFrames.h"

// An empty clock falls back to the steady one. The PC byte and the initial status are read from
// the member config_, because the parameter has been moved from by then.
BoardSim::BoardSim(RawPort& port, Decode& codec, BoardSimConfig config, SimClock clock)
    : port_(port), codec_(codec), config_(std::move(config)), clock_(clock ? std::move(clock) : SteadySimClock()),
      pcByte_(config_.pcByte), initStatus_(config_.initStatus)
{
    memory_.SetWaveformProtection(config_.waveformProtection);
    motion_.SetTimeScale(config_.timeScale);
    spray_.SetTimeScale(config_.timeScale);
    printData_.KeepHistory(config_.keepPrintHistory);
    printData_.SetHeadWiring(HeadWiring::ForHeadBoardVersion(config_.headerVersion));
    // Idle inputs read 0 (no alarm); the door sensor reads 1 while the door is shut.
    sensors_[6] = 1;
    // A capture asked for by the caller does not hide the run from BOARDSIM_PCAP_DIR: both are written.
    const std::string collected = PcapFileWriter::EnvironmentPath("boardsim", config_.boardByte);
    if (!config_.pcapPath.empty()) {
        pcap_.Open(config_.pcapPath);
        if (!collected.empty())
            pcapCollected_.Open(collected);
    } else if (!collected.empty()) {
        pcap_.Open(collected);
    }
    // Makes the first periodic status due at the first poll.
    nextStatus_ = clock_();
}

// The thread has to end before the messages are released, since it may still be using them.
BoardSim::~BoardSim()
{
    Stop();
    for (auto& [name, msg] : messages_)
        codec_.ReleaseMessage(msg);
}

// Creates a message on first use and keeps it until the destructor. A null result is kept as well,
// so a name the codec could not create is not tried again.
_Message* BoardSim::Msg(const char* name)
{
    auto it = messages_.find(name);
    if (it != messages_.end())
        return it->second;
    _Message* msg = codec_.create_msg_by_Name(name);
    messages_[name] = msg;
    return msg;
}

int BoardSim::Poll(int timeoutMs)
{
    RawFrame in;
    // Waits for the port without holding the lock, so the accessors are not held up for the length
    // of the timeout.
    const int got = port_.Receive(in, timeoutMs);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const double now = clock_();
    if (got == 1)
        HandleFrame(in.bytes.data(), in.bytes.size(), in.wireLength, now);
    // Motion is brought up to the present before a status frame goes out.
    motion_.Update(now);
    if (config_.statusInterval > 0 && now >= nextStatus_) {
        SendStatus(now);
        // Counted from now rather than from the missed time: after a long gap one status follows,
        // not a burst.
        nextStatus_ = now + config_.statusInterval;
    }
    FlushPending(now);
    return got;
}

void BoardSim::Start()
{
    // A second call while the thread exists does nothing. Resetting the flag below lets a stopped
    // simulator start again.
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] {
        // A negative result from the port may come back at once; the pause keeps the loop from
        // spinning on it.
        while (!stop_)
            if (Poll(5) < 0 && !stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
}

// Waits for the current round to finish, and does no harm if the thread was never started. The
// polling thread must not call this, since a thread cannot join itself.
void BoardSim::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void BoardSim::HandleFrame(const uint8_t* frame, size_t length, uint32_t wireLength, double now)
{
    ++counters_.framesSeen;
    // Captured before the drop fault is applied, so the capture also shows frames the simulator
    // then ignores.
    pcap_.Write(frame, length);
    pcapCollected_.Write(frame, length);
    if (TakeFault(faults_.dropIncoming))
        return;
    // Band frames are kept in the band buffer and never acknowledged.
    if (PrintDataSide::IsBandFrame(frame, length) && boardframes::AddressedToBoard(frame, length, config_.boardByte)) {
        // A true result silences the board: Reply and Transmit check this flag and send nothing
        // more.
        if (printData_.TakeFrame(frame, length, now))
            faults_.silent = true;
        // This status goes out at once instead of waiting for the interval.
        if (printData_.TakeFilledNow())
            SendStatus(now);
        return;
    }
    // A known wire length limits the checksum to the bytes really sent: wire length 40 in a buffer
    // of 60 checks 40. It cannot reach past the buffer, and 0 means that the whole buffer is
    // checked.
    const size_t checked = wireLength ? std::min<size_t>(wireLength, length) : length;
    // The address test comes first because it also rejects frames shorter than a header, which the
    // checksum and type reads rely on. A rejected frame gets no answer.
    if (!boardframes::AddressedToBoard(frame, length, config_.boardByte) ||
        !NetPacketHeader::ChecksumOk(frame, checked) ||
        NetPacketHeader::GetType(frame) != NetPacketHeader::kTypeToBoard)
        return;
    ++counters_.framesAccepted;
    // Replies go to whichever PC sent the last accepted frame; this byte becomes their
    // destination.
    pcByte_ = frame[6];
    const uint32_t sequence = NetPacketHeader::GetSequence(frame);
    const uint32_t command = length >= 28 ? NetPacketHeader::GetCommandWord(frame) : 0;
    counters_.lastSequence = sequence;

    // A resend of the frame just performed (its reply was lost) is acknowledged again, not redone.
    const bool repeat = havePerformed_ && sequence == lastPerformed_;
    // Emptied even for a repeat, which therefore gets its acknowledgement without follow-ups.
    followUps_.clear();
    if (!repeat) {
        // The flag keeps the very first frame from passing as a repeat when its sequence equals
        // the initial value. Just the last number is remembered, so an older one coming back is
        // performed again.
        havePerformed_ = true;
        lastPerformed_ = sequence;
        // Performed before the acknowledgement is built, so that the reply reports the state after
        // the command.
        Perform(frame, length, now);
        ++counters_.commandsPerformed;
    }
    // SwallowInstruction stands last so that it is asked only when the other conditions hold. The
    // command has been performed by now, so a resend with the same sequence is treated as a
    // repeat.
    const bool unanswered = length >= 24 && wire::GetBe32(frame + 20) == 2 && command != 259 &&
                            printData_.SwallowInstruction();
    // Set anew for each accepted frame and read in SendPrintReturn, where it affects the index
    // reported.
    checkReply_ = length >= 36 && wire::GetBe32(frame + 20) == 2 && wire::GetBe32(frame + 32) == 0;
    if (!faults_.neverAcknowledge && !unanswered)
        SendPrintReturn(sequence, command, now);
    // Block-read replies and prompt status frames follow the acknowledgement.
    std::vector<std::vector<uint8_t>> followUps;
    // Moved to a local list, so anything queued during sending cannot disturb the loop.
    followUps.swap(followUps_);
    for (std::vector<uint8_t>& f : followUps) {
        // A queued frame of another type merely asks for a status; its own bytes are not sent.
        if (NetPacketHeader::GetType(f.data()) == NetPacketHeader::kTypeBlockRead)
            SendBlockReply(std::move(f), now);
        else
            SendStatus(now);
    }
}

void BoardSim::Reply(std::vector<uint8_t> frame, double now)
{
    // Dropping is decided first, so a lost reply does not use up a corruption or duplication meant
    // for a later one.
    if (faults_.silent || TakeFault(faults_.dropReplies))
        return;
    if (TakeFault(faults_.corruptReplies))
        frame[frame.size() / 2] ^= 0x10;
    const int copies = TakeFault(faults_.duplicateReplies) ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        // Both copies of a duplicated reply get the same due time.
        if (faults_.replyDelaySeconds > 0)
            pending_.push_back({now + faults_.replyDelaySeconds, frame});
        else
            Transmit(frame);
    }
}

void BoardSim::Transmit(std::vector<uint8_t>& frame)
{
    // Checked again here because a delayed reply may have been queued before the board fell
    // silent.
    if (faults_.silent)
        return;
    pcap_.Write(frame.data(), frame.size());
    pcapCollected_.Write(frame.data(), frame.size());
    port_.Send(frame.data(), frame.size());
}

void BoardSim::FlushPending(double now)
{
    // Stops at the first reply not yet due, so the order of sending is kept. If the delay is
    // shortened meanwhile, newer replies still wait behind older ones.
    while (!pending_.empty() && pending_.front().due <= now) {
        Transmit(pending_.front().frame);
        pending_.pop_front();
    }
}

void BoardSim::SendPrintReturn(uint32_t sequence, uint32_t command, double now)
{
    _Message* m = Msg("打印返回");
    if (!m)
        return;
    // The message object is reused, so values from the previous acknowledgement are cleared first.
    codec_.InitMessage(m);
    codec_.setValue(m, "ReturnFlag", 1);
    codec_.setValue(m, "MotionType", config_.motionType);
    codec_.setValue(m, "PrinterTypeAndCount", config_.printerTypeAndCount);
    codec_.setValue(m, "AckSequence", double(sequence));
    codec_.setValue(m, "AckCommand", double(command));
    codec_.setValue(m, "bandIndex", double(bandIndex_));
    codec_.setValue(m, "frameCount", double(frameCount_));
    codec_.setValue(m, "curFWFrameIndex", double(printData_.ReportedIndex(checkReply_)));
    codec_.setValue(m, "ErrorMarkWord", double(printData_.ErrorMarkWord()));
    // The word's bits again as the flags "b0:" .. "b31:" that follow it (0 after InitMessage).
    if (const uint32_t word = printData_.ErrorMarkWord(); word != 0)
        if (const int base = codec_.getIndex(m, "b0:Re_Frame_Ver_Err"); base >= 0)
            for (int bit = 0; bit < 32 && base + bit < codec_.getParmCount(m); ++bit)
                codec_.setValue(m, codec_.get_markid(m, base + bit), (word >> bit) & 1u);
    codec_.setValue(m, "MotionVer", config_.motionVersion);
    codec_.setValue(m, "motherboardVer", config_.mainBoardVersion);
    // The frame is encoded first and stamped afterwards, because stamping overwrites the first 12
    // bytes and the checksum must cover the final values.
    std::vector<uint8_t> f(size_t(codec_.getMsgRawLength(m)), 0);
    codec_.recode_msg(m, f.data());
    boardframes::StampFromBoard(f.data(), f.size(), pcByte_, config_.boardByte, txSequence_++, config_.sourceByte7);
    // Counts replies built, including those a fault then keeps from the port.
    ++counters_.acknowledgements;
    Reply(std::move(f), now);
}

void BoardSim::SendBlockReply(std::vector<uint8_t> frame, double now)
{
    // Stamped when sent rather than when built, so its number follows that of the acknowledgement
    // before it. Both kinds of reply draw on the same counter.
    boardframes::StampFromBoard(frame.data(), frame.size(), pcByte_, config_.boardByte, txSequence_++, config_.sourceByte7);
    ++counters_.blockReplies;
    Reply(std::move(frame), now);
}

// ---- accessors

void BoardSim::SetFaults(const FaultPlan& faults)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    faults_ = faults;
    memory_.SetStuckBits(faults.stuckBits);
    // Motion is advanced to the present under the old setting, so a stall takes effect from now
    // and not from the last update.
    motion_.Update(clock_());
    motion_.SetStalled(faults.stallMotors);
}

FaultPlan BoardSim::Faults() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return faults_;
}

void BoardSim::SeedEeprom(const std::vector<uint8_t>& image, uint32_t at)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    memory_.SeedEeprom(image, at);
}

uint8_t BoardSim::EepromByte(uint32_t address) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return memory_.ReadEeprom(address);
}

void BoardSim::SeedFlash(const std::vector<uint8_t>& bytes, uint32_t at)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    memory_.SeedFlash(bytes, at);
}

uint8_t BoardSim::FlashByte(uint32_t address) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return memory_.ReadFlash(address);
}

void BoardSim::SetSensor(int index, uint8_t level)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An index outside 0 to 29 is ignored.
    if (index >= 0 && index < 30)
        sensors_[index] = level;
}

void BoardSim::SetKeyWord(uint32_t keyWord)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    keyWord_ = keyWord;
}

void BoardSim::SetInitStatus(uint8_t value)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    initStatus_ = value;
}

void BoardSim::SetStatusWordBits(uint32_t bits)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    statusBits_ = bits;
}

void BoardSim::SetFrameHook(FrameHook hook)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    hook_ = std::move(hook);
}

void BoardSim::SendStatusNow()
{
    // Runs on the caller's thread and leaves the periodic schedule alone, so the next regular
    // status still comes at its own time.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const double now = clock_();
    motion_.Update(now);
    SendStatus(now);
}

BoardSimCounters BoardSim::Counters() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return counters_;
}

std::vector<BoardSim::MotorProfile> BoardSim::MotorProfiles() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return profiles_;
}

double BoardSim::MotorPosition(int motor) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return motion_.Position(motor);
}

bool BoardSim::MotorMoving(int motor) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return motion_.Moving(motor);
}

uint32_t BoardSim::DriveWord() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return driveWord_;
}

int BoardSim::PointType() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return pointType_;
}

uint32_t BoardSim::HeadVoltage(int head) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A head outside 0 to 7 reads as 0.
    return head >= 0 && head < 8 ? voltages_[head] : 0;
}

uint32_t BoardSim::PassCommands() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return passCommands_;
}

std::string BoardSim::PanelLine(uint32_t address) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Looked up with find, so asking for an address without a line gives an empty string and adds
    // no entry.
    auto it = panelLines_.find(address);
    return it == panelLines_.end() ? std::string() : it->second;
}

void BoardSim::SetPrintDataFaults(const PrintDataFaults& faults)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    printData_.SetFaults(faults);
}

void BoardSim::RaiseErrorMark(uint32_t bits)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    printData_.RaiseErrorMark(bits);
}

void BoardSim::SetBandCapacity(uint32_t frames)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    printData_.SetCapacity(frames);
}

BandBufferState BoardSim::PrintData() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Copies the whole state, pass list included; Printed is the lighter choice for frequent
    // polling.
    return printData_.State();
}

size_t BoardSim::FiredPasses() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return size_t(printData_.State().media.totals.passes);
}

BoardSim::PrintedSummary BoardSim::Printed() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The lock is held to the end of the method, so the state cannot change while the summary is
    // put together.
    const BandBufferState& state = printData_.State();
    PrintedSummary summary;
    summary.totals = state.media.totals;
    summary.repeatedPasses = state.media.repeatedCommands;
    summary.badChecksums = state.badChecksums;
    summary.mediaPulses = state.media.mediaPulses;
    const std::vector<PassCounts>& passes = state.media.passes;
    // Taking the smaller number keeps the unsigned subtraction from wrapping. If the limit were 4,
    // 10 passes would give 6 and copy passes 6 to 9, while 3 passes would give 0 and copy them
    // all.
    const size_t first = passes.size() - std::min(passes.size(), kRecentPasses);
    summary.recentPasses.assign(passes.begin() + std::ptrdiff_t(first), passes.end());
    // Tells the caller where the copied passes sit in the full list.
    summary.firstRecentPass = first;
    return summary;
}

uint8_t BoardSim::PcByte() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return pcByte_;
}
