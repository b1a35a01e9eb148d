#pragma once
// A simulated controller board on one raw port: it acknowledges every command frame with
// "打印返回", sends status frames at a set rate, keeps EEPROM and flash images, answers block reads
// and writes and single-byte access, honours lock frames, moves its motors over time and injects
// the faults it is told to.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/boardsim/BoardMemory.h"
#include "tools/boardsim/BoardSimConfig.h"
#include "tools/boardsim/FaultPlan.h"
#include "tools/boardsim/FirmwareSide.h"
#include "tools/boardsim/FlashSpraySide.h"
#include "tools/boardsim/MotionModel.h"
#include "tools/boardsim/PcapFileWriter.h"
#include "tools/boardsim/PrintDataSide.h"
#include "tools/boardsim/SimClock.h"

class Decode;
class RawPort;
struct _Message;

struct BoardSimCounters {
    uint64_t framesSeen = 0;      // anything that arrived
    uint64_t framesAccepted = 0;  // addressed to this board with a good checksum
    uint64_t commandsPerformed = 0;
    uint64_t acknowledgements = 0;
    uint64_t statusFrames = 0;
    uint64_t blockReplies = 0;
    uint32_t lastSequence = 0;
};

class BoardSim {
public:
    // Frames the board itself does not know (print data, later panel work) go to the hook first;
    // it returns true when it handled the frame. The frame is acknowledged either way.
    using FrameHook = std::function<bool(const uint8_t* frame, size_t length)>;

    BoardSim(RawPort& port, Decode& codec, BoardSimConfig config = {}, SimClock clock = SteadySimClock());
    ~BoardSim();
    BoardSim(const BoardSim&) = delete;
    BoardSim& operator=(const BoardSim&) = delete;

    // One step: waits up to timeoutMs for a frame and handles it, moves the motors, sends a status
    // frame when one is due and releases delayed replies. 1 when a frame came, 0 none, -1 port closed.
    int Poll(int timeoutMs);
    // Runs Poll on a thread of its own until Stop or destruction.
    void Start();
    void Stop();

    void SetFaults(const FaultPlan& faults);
    FaultPlan Faults() const;
    void SeedEeprom(const std::vector<uint8_t>& image, uint32_t at = 0);
    uint8_t EepromByte(uint32_t address) const;
    uint8_t FlashByte(uint32_t address) const;
    void SeedFlash(const std::vector<uint8_t>& bytes, uint32_t at);
    void SetSensor(int index, uint8_t level);
    void SetKeyWord(uint32_t keyWord);
    void SetInitStatus(uint8_t value);
    // Bits reported besides the board's own (bit 2 busy, bit 3 edge sensor); the board sets bit 2
    // itself while a motor moves.
    void SetStatusWordBits(uint32_t bits);
    void SetFrameHook(FrameHook hook);
    // A "板卡状态" field reported with this value in every status frame from now on, over what
    // the board itself would report (error fields, connection states); cleared all at once.
    void SetStatusField(const std::string& field, double value);
    void ClearStatusFields();
    // Head-board socket n (1..8) reported with or without a cable fault ("connect_error_h<n>").
    void SetSocketFault(int socket, bool fault) { SetStatusField("connect_error_h" + std::to_string(socket), fault ? 1 : 0); }
    // The board and head board reported from now on: head-board type code, printer variant,
    // motion version and head count (another kind of board).
    void SetBoardIdentity(uint16_t headerType, uint16_t printerTypeAndCount, uint16_t motionVersion, uint8_t headCount)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        config_.headerType = headerType;
        config_.printerTypeAndCount = printerTypeAndCount;
        config_.motionVersion = motionVersion;
        config_.headCount = headCount;
    }
    // The head board heard from `seconds` from now on (negative: never): one that comes up late.
    void HearHeadBoardAfter(double seconds)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        config_.headBoardAfter = seconds < 0 ? -1.0 : clock_() + seconds;
    }
    // A linear grating on the carriage: "Pose" counts this many per pulse of the X motor, scaled
    // by the board's own gear_ratio (16.16, its EEPROM image) as the carriage moves; 0 (the
    // default) reports the motor position itself.
    void SetGratingCounts(double countsPerPulse);
    // Sends one status frame at once (also outside the rate).
    void SendStatusNow();

    BoardSimCounters Counters() const;
    // Sends status frames by itself (a status interval is set).
    bool SendsStatus() const { return config_.statusInterval > 0; }
    double MotorPosition(int motor) const;
    // Every speed profile ("参数设置") the board was sent, in order.
    struct MotorProfile {
        int motor = 0;
        double maxSpeed = 0, minSpeed = 0, accTime = 0;
    };
    std::vector<MotorProfile> MotorProfiles() const;
    bool MotorMoving(int motor) const;
    uint32_t DriveWord() const;
    int PointType() const;
    uint32_t HeadVoltage(int head) const;
    // Head temperature and head-board CRC (BoardSimHeadBoard.cpp): the raw reading reported for
    // one head (0-7) instead of the configured one; the CRC state of the waveform region.
    void SetHeadTemperatureReading(int head, uint16_t reading);
    // Pulse width reported for one head (0-7) instead of the configured one; a voltage set for the
    // head (command 14) replaces it with the code sent (BoardSimPulseWidth.cpp).
    void SetHeadPulseWidth(int head, uint16_t width);
    uint16_t PulseWidthFor(int head) const;
    bool HeadBoardCrcError() const;
    uint32_t PassCommands() const;
    std::string PanelLine(uint32_t address) const;
    // Told of every display line frame the board takes, under the board's lock (PanelSide.h).
    using PanelFrameObserver = std::function<void(uint32_t line, const uint8_t* frame, size_t length)>;
    void SetPanelFrameObserver(PanelFrameObserver observer);
    uint8_t PcByte() const;
    // The print-data side: band buffer, pass commands and their faults.
    void SetPrintDataFaults(const PrintDataFaults& faults);
    // "ErrorMarkWord" bits raised from now on (PrintDataSide::RaiseErrorMark).
    void RaiseErrorMark(uint32_t bits);
    void SetBandCapacity(uint32_t frames);
    BandBufferState PrintData() const;
    // Passes fired so far: cheap to poll (PrintData copies every fired frame under the board's lock).
    size_t FiredPasses() const;
    // What the board printed, counted as each pass fired: cheap at any pass.
    struct PrintedSummary {
        PrintedTotals totals;
        uint64_t repeatedPasses = 0;
        uint64_t badChecksums = 0;
        double mediaPulses = 0;
        // The last fired passes (at most kRecentPasses); the first of them is pass number
        // `firstRecentPass`, counted from 0.
        std::vector<PassCounts> recentPasses;
        uint64_t firstRecentPass = 0;
    };
    static constexpr size_t kRecentPasses = 64;
    PrintedSummary Printed() const;
    // The flash-spray handshake and its faults, the media sensor, a motor placed (BoardSimProcedures.cpp).
    void SetSprayFaults(const SprayFaults& faults);
    std::vector<SprayCommand> SprayCommands() const;
    // The last motion commands taken (at most kMotionEvents, oldest first) and each motor that is
    // moving or away from 0, as text for the report: what a host waiting on a motor was waiting for.
    static constexpr size_t kMotionEvents = 32;
    std::vector<std::string> MotionLines() const;
    void SetMediaSpans(std::vector<MediaSensor::Span> spans);
    void SetMotorPosition(int motor, double position);
    // True when frames are being written to the pcap file asked for (else BOARDSIM_PCAP_DIR's).
    bool Logging() const { return pcap_.IsOpen(); }
    // The firmware areas (FirmwareSide.h).
    FirmwareSide& Firmware() { return firmware_; }

private:
    struct Pending {
        double due;
        std::vector<uint8_t> frame;
    };

    void HandleFrame(const uint8_t* frame, size_t length, uint32_t wireLength, double now);
    void Perform(const uint8_t* frame, size_t length, double now);
    void PerformPacket(const uint8_t* frame, size_t length, double now);
    void PerformCommand(const uint8_t* frame, size_t length, uint32_t command, double now);
    void PerformMotion(uint32_t command, double now);
    // Index of the byte a block write stores with a flipped bit (the flip fault), or -1.
    int FlippedByte();
    void SendPrintReturn(uint32_t sequence, uint32_t command, double now);
    void SendBlockReply(std::vector<uint8_t> frame, double now);
    void SendStatus(double now);
    void ComposeSubMessage(uint8_t* frame, int sub, double now);
    void Reply(std::vector<uint8_t> frame, double now);
    void Transmit(std::vector<uint8_t>& frame);
    void FlushPending(double now);
    double ReadSetting(const char* key);
    double GratingPose();  // BoardSimGrating.cpp
    _Message* Msg(const char* name);

    RawPort& port_;
    Decode& codec_;
    BoardSimConfig config_;
    SimClock clock_;

    mutable std::recursive_mutex mutex_;
    BoardMemory memory_;
    MotionModel motion_;
    std::vector<MotorProfile> profiles_;
    std::deque<std::string> motionEvents_;
    void NoteMotion(std::string line, double now);
    double gratingCounts_ = 0;  // per X pulse at ratio 1.0
    double gratingPose_ = 0;
    double gratingLastX_ = 0;
    FaultPlan faults_;
    PcapFileWriter pcap_;          // the capture asked for, else the one of BOARDSIM_PCAP_DIR
    PcapFileWriter pcapCollected_; // BOARDSIM_PCAP_DIR's copy when a capture was asked for too
    BoardSimCounters counters_;
    std::map<std::string, _Message*> messages_;
    std::deque<Pending> pending_;
    std::vector<std::vector<uint8_t>> followUps_; // sent after the acknowledgement
    FrameHook hook_;
    PrintDataSide printData_;
    bool checkReply_ = false;  // the frame being answered is the check after a band

    uint8_t pcByte_;
    uint32_t txSequence_ = 0;
    bool havePerformed_ = false;
    uint32_t lastPerformed_ = 0;
    double nextStatus_ = 0;
    int statusRound_ = 0;
    uint8_t initStatus_;
    uint32_t statusBits_ = 0;
    std::map<std::string, double> statusFields_;  // SetStatusField
    uint32_t keyWord_ = 0xFFFFFFFFu;
    uint8_t sensors_[30] = {};
    int byteReadAddress_ = 0xFFFF;
    uint8_t byteReadData_ = 0;
    uint32_t bandIndex_ = 0;
    uint32_t frameCount_ = 0;
    uint32_t driveWord_ = 0;
    int pointType_ = 0;
    uint32_t voltages_[8] = {};
    int32_t headReadings_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // -1: the configured reading
    int32_t pulseWidths_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // -1: the configured width
    int statusHead_ = 1;  // head number of the sub-message being composed
    uint16_t TemperatureReadingFor(int head) const;
    uint32_t passCommands_ = 0;
    FlashSpraySide spray_;
    FirmwareSide firmware_;
    MediaSensor media_;
    std::map<uint32_t, std::string> panelLines_;
    PanelFrameObserver panelObserver_;

    std::atomic<bool> stop_{false};
    std::thread thread_;
};
