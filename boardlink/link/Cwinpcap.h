#pragma once
// The link to one controller board: the raw port of the adapter that reaches the board, link state,
// the board's live codec messages, the board memory images and the locks that order sends and block
// access. Frames come in on the link's own receive thread (StartReceiveThread).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/link/BlockReadReply.h"
#include "boardlink/link/BoardNamedMutex.h"
#include "boardlink/link/CThermistorTable.h"
#include "boardlink/link/PanelKeys.h"
#include "boardlink/link/ReceiveSignal.h"
#include "common/CriticalSection.h"
#include "common/ScopedLock.h"
#include "common/StopWatch.h"
#include "common/Waveform.h"
#include "platform/net/RawPort.h"

class Decode;
struct _Message;

// Adapter name -> number of links holding it; one table for all links, guarded by the shared lock.
using AdapterUseMap = std::map<std::string, int>;

// Where the links have heard each board while searching (board index -> adapter name), so a link
// goes to the adapter its board was heard on instead of trying every other board's adapter first.
struct BoardSightings {
    std::mutex lock;
    std::map<int32_t, std::string> adapterOf;
};

class Cwinpcap {
public:
    static constexpr size_t kImageSize = 65536;
    static constexpr int kHeadCount = 8;
    static constexpr int kSharedVoltageCount = 80;
    static constexpr int kMaxStatusFrameCount = 500;
    static constexpr uint32_t kDefaultPcWord = 0x237BBC9Au;
    static constexpr double kAdapterSwitchSeconds = 0.1;

    Cwinpcap();
    // Stops and joins the receive thread and closes the port.
    ~Cwinpcap();
    Cwinpcap(const Cwinpcap&) = delete;
    Cwinpcap& operator=(const Cwinpcap&) = delete;

    // --- platform seams (defaults: libpcap port, this machine's wired adapters) ---
    void SetPortFactory(RawPortFactory factory);
    // Names of the usable adapters; called by getBoardNames.
    void SetAdapterSource(std::function<std::vector<std::string>()> source);
    // Link speed in bit/s of an adapter; 0 when unknown.
    void SetLinkSpeedSource(std::function<double(const std::string&)> source);
    // When not empty, only these adapters are searched (the board adapter setting).
    void SetConfiguredAdapters(std::vector<std::string> adapters);

    // --- set-up by the owner, before the receive thread starts ---
    void SetBoardIndex(int32_t index);
    void SetBoardNumber(int32_t number);  // number 1 allocates the shared head voltage table
    void SetVoltageTable(double* table);
    double* GetVoltageTable() const { return voltageTable_.load(); }
    void SetSharedLock(CriticalSection* lock);
    void SetStateFlagPtr(uint8_t* flag);
    void SetSingleEepromMode(uint8_t value);
    void SetTimeout(double seconds);
    void SetNetworkTimeout(double seconds) { SetTimeout(seconds); }
    void SetAdapterTable(AdapterUseMap* table);
    void SetAdapterUseMap(AdapterUseMap* table) { SetAdapterTable(table); }
    void SetBoardSightings(BoardSightings* sightings) { sightings_ = sightings; }
    void SetCodec(Decode* codec);

    int32_t GetBoardIndex() const { return boardIndex_; }
    int32_t GetBoardNumber() const { return boardNumber_; }
    double GetTimeout() const { return timeout_.load(); }
    bool IsSingleEepromMode() const { return singleEepromMode_ != 0; }

    // --- link state ---
    uint8_t IsConnected() const { return linkUp_.load(); }
    // The link-up event, cleared when it was set.
    bool TakeLinkUpEvent();
    bool PeekLinkUpEvent() const { return linkUpEvent_.load() != 0; }
    uint8_t GetFullFlag() const { return fullFlag_.load(); }
    void SetFullFlagLatch(uint8_t value) { fullFlag_ = value; }
    // The frame-received flag, cleared by the read (the link watchdog's poll).
    bool TakeFrameReceived();
    bool IsSearching() const { return firstConnectionPending_.load() != 0; }
    // Seconds since the last accepted frame (the senders give up after the time-out).
    double SecondsSinceLastReceive() const;
    // Down as a sender finds it: not up, or silent past the time-out. A send that fails now
    // failed for the lost link.
    bool IsLinkDown() const { return linkUp_.load() == 0 || SecondsSinceLastReceive() > timeout_.load(); }
    bool UsesMainBoardEeprom() const;
    int32_t GetMBConnectStatus() const;

    // --- head-board type (mem: CwinpcapHeadBoard.cpp), from "头板信息" and "打印返回" ---
    // Small-core boards keep their own EEPROM in single-EEPROM mode. Sets the eight-head flag.
    uint8_t IsSmallCoreBoard() const;
    // Sets the two-head and eight-head variant flags; neither is ever cleared.
    int32_t GetHeadCount();
    uint8_t SupportsWaveUpgrade();
    uint8_t UsesUpperFlashBank();
    bool HasNarrowPulseWidths();
    uint8_t IsHeadBoardCrcOk();
    int32_t GetPointType();
    int32_t GetWaveBlockCount() { return GetHeadCount() + 5; }
    uint8_t IsTwoHeadVariant() const { return twoHeadVariant_.load(); }
    uint8_t IsEightHeadVariant() const { return eightHeadVariant_.load(); }

    // --- print-time checks (mem: CwinpcapHeadRecords.cpp; link: CwinpcapFullFlag.cpp) ---
    // EEPROM head records: 512 bytes per head from kWaveBlocksAt; the check reads the first 128.
    static constexpr int32_t kHeadRecordBytes = 512;
    static constexpr int32_t kHeadWaveAreaEnd = 12800;
    // Small-core boards only: the start-print message, then the waveform area 10112..12799 into
    // the first image.
    void ReadEepromHeadRange();
    // Small-core boards only (mem: CwinpcapWaveRegion.cpp). Writes the image's waveform region
    // 10112..12799 to the board's EEPROM in 64-byte pages after the start-print message, without
    // read-back (copying one board's region to another).
    static constexpr int32_t kWaveCrcAt = 10232;
    void WriteEepromHeadRange(const uint8_t* image);
    // Reads the region into the first image and checks the CRC-32 at 10232 over the 1280 words from
    // 10240 (taken in host order); a mismatch blanks the header bytes 10228..10239 (0xFF). False
    // for a board of another family or a mismatch.
    bool ReadEepromWaveRegion();
    // The first 128 bytes of every head's record into the third image.
    void ReadHeadRecords();
    // Small-core 8-head boards (not the eight-head variant) that can take waveforms and have narrow
    // pulse widths: words 6..19 of every head's record must equal head 0's. Sets or clears the
    // mismatch flag; true when the board passes.
    bool CheckHeadRecords();
    bool HasHeadRecordMismatch() const { return headRecordMismatch_.load() != 0; }
    // Latches whether "板卡状态".FullFlag reads exactly 1; returns the value read.
    double LatchFullFlag();

    // --- EEPROM and flash block access (mem: CwinpcapBlockAccess.cpp), under the block access lock ---
    // Bounds of the repetitions: a board that keeps answering wrongly ends in a reported failure.
    static constexpr int kMaxBlockReadAttempts = 10;
    static constexpr int kMaxVerifyRounds = 5;
    uint8_t ReadEepromBlock(int32_t address, uint8_t* buffer);
    uint8_t ReadFlashBlock(int32_t offset, uint8_t* buffer);
    uint8_t WriteEepromPage64(int32_t address, const uint8_t* data, uint8_t blockRelative, double* progress,
                              uint8_t verify);
    uint8_t WriteFlashBlock64(int32_t offset, const uint8_t* data, uint8_t blockRelative, double* progress,
                              uint8_t verify);
    uint8_t VerifyEepromPage(int32_t page, const uint8_t* data, uint8_t blockRelative);
    uint8_t VerifyFlashPage(int32_t page, const uint8_t* data, uint8_t blockRelative);
    void ReadWaveHeaderFromEeprom();
    void ReadWaveHeaderFromFlash();
    int32_t SendLockFrame(int32_t code);
    void SendLockKeepAlive();
    void SetPreventWaveLoss(uint8_t on) { preventWaveLoss_ = on; }
    uint8_t GetPreventWaveLoss() const { return preventWaveLoss_.load(); }
    uint8_t GetKeepAliveCode() const { return keepAliveCode_.load(); }
    uint32_t GetWaveFlashOffset() const { return waveFlashOffset_; }
    int32_t GetWaveHeadsPerBoard() const { return waveHeadsPerBoard_; }

    // --- waveforms (wave: CwinpcapWave*.cpp) ---
    // Waveform image layout (EEPROM addresses): header page, its last 16 bytes the header, blocks.
    static constexpr int32_t kWaveHeaderPage = 10112;
    static constexpr int32_t kWaveHeaderAt = 10224;
    static constexpr int32_t kWaveBlocksAt = 10240;
    static constexpr int kWaveHeaderBytes = 16;
    static constexpr int kMaxStoredWaveBlocks = 45;  // a larger count means no set is stored
    static constexpr int kActiveWaveBlockTries = 30;
    // Head offset, total heads (heads per board for waveforms), common offset, voltage entry.
    void SetHeadLayout(int32_t headOffset, int32_t totalHeads, int32_t commonOffset, double* voltage);
    void SetBoardId(int32_t id) { boardId_ = id; }
    int32_t GetBoardId() const { return boardId_.load(); }
    int32_t GetHeadOffset() const { return headOffset_.load(); }
    int32_t GetCommonOffset() const { return commonOffset_.load(); }
    uint8_t CheckWaveTableCrc(const uint8_t* table, const uint8_t* header);
    uint8_t LoadWaveTableImage();
    uint8_t LoadBoardWaveform(int32_t pointType, int32_t attempt);
    uint8_t LoadSmallCoreWaveform(int32_t pointType, int32_t attempt);
    uint8_t IsWaveformValid();
    uint8_t IsWaveTableValid();
    uint16_t GetWaveId();
    uint8_t GetWaveTableValidFlag() const { return waveTableValid_.load(); }
    uint8_t GetStoredWaveValidFlag() const { return storedWaveValid_.load(); }
    std::array<uint8_t, kWaveHeaderBytes> GetWaveHeaderCopy() const;
    std::vector<Waveform> GetFullWaveforms() const;
    std::vector<Waveform> GetHeadWaveforms() const;
    void BuildWaveImage(const std::vector<Waveform>& waves);
    void KeepHeadWaveforms();
    uint8_t DownloadWaveToFlash(const std::vector<Waveform>& waves, double* progress);
    bool DownloadWaveToEeprom(const std::vector<Waveform>& waves, double* progress);
    void LogWaveUpdate();
    uint8_t SendWaveFiles(const std::string& path, int32_t a, bool single);
    void SaveTotalWave(const uint8_t* image);
    void SaveTotalWave();
    void SavePointWave(int32_t pointType, const uint8_t* block);
    uint8_t RestoreWaveFromFile(int32_t attempt);
    void SetWaveHeader(uint16_t id, uint16_t version, uint32_t tableCheck);
    // This board's waveforms of the full list: board 1 takes all; any other board one per head from
    // entry 5 + head offset, then the five common ones from the common offset.
    void SelectWaveBlocks(const std::vector<Waveform>& full, std::vector<Waveform>& out);
    // --- waveform sets shifted to the head voltages (wave: CwinpcapWaveSet.cpp) ---
    // A file's tables (or the five of a package) as this board's blocks, head blocks shifted to the
    // head voltages, written to EEPROM and flash. False when nothing fits or a write failed.
    bool DownloadWaveSet(const std::string& path, double* progress, const std::vector<Waveform>* packageTables = nullptr);
    // The H + 5 blocks for a file of N tables; false (nothing built) when N matches no row.
    bool BuildWaveSetBlocks(const std::vector<Waveform>& tables, std::vector<Waveform>& blocks, bool& forceBase);
    // Package table bytes (words little-endian) into the staging image at 10240, words big-endian.
    void CopyWaveImage(const uint8_t* source, int32_t length);
    // The kept full waveform list with every head block shifted to its voltage (the head's own, a
    // percent for all when not -1, or the per-head list); empty when nothing would change.
    void BuildVoltageWaveList(std::vector<Waveform>& out, int32_t pointType, int32_t percentForAll,
                              const std::vector<int>* perHead);
    // Backup files under the data root: temp/Wfm/<board id>.wfm and <board id>_<p>.wfm.
    static std::string GetWaveBackupFolder();
    std::string GetTotalWaveBackupPath() const;
    std::string GetPointWaveBackupPath(int32_t pointType) const;

    // --- messages ---
    // The board's live message of that name, created on first use; null without codec.
    _Message* GetMessage(const std::string& name);
    double GetParamValue(const std::string& message, const std::string& parameter);
    Decode* GetCodec() const { return codec_; }

    // Waveform blocks that are not per head.
    int GetCommonWaveBlockCount() const { return 5; }

    // --- adapters ---
    void getBoardNames(std::vector<std::string>& list);
    double GetAdapterLinkSpeed(const std::string& device);
    // Takes one use of the adapter when its share limit allows; false when refused.
    bool AdmitAdapter(const std::string& device);
    int ClaimAdapter(const std::string& device) { return AdmitAdapter(device) ? 1 : 0; }
    int OpenAdapter(int32_t ignored = 0);
    int OpenAdapterByName(const std::string& device);
    void CloseAdapter();
    std::string GetAdapterName() const;
    std::string GetGoodAdapterName() const;
    int32_t GetAdapterIndex() const { return adapterIndex_.load(); }
    int32_t GetWorkingAdapterIndex() const { return workingAdapterIndex_.load(); }
    int32_t GetLinksPerAdapter() const { return linksPerAdapter_.load(); }
    bool Is1G() const { return speed1G_.load(); }
    bool Is2_5G() const { return speed2_5G_.load(); }
    bool Is10G() const { return speed10G_.load(); }
    std::vector<std::string> GetAdapterList() const;

    // --- receive thread ---
    // Thread body: runs until the stop request.
    static void ReceiveThread(Cwinpcap* link);
    void StartReceiveThread();
    // Asks the receive thread to end and joins it.
    void StopReceiveThread();
    // The set-up steps of the thread (adapter list, first open, log), for tests that drive the loop.
    void BeginReceive();
    // One pass of the loop; false when the stop request was seen.
    bool ReceiveStep();

    // --- received frames ---
    // Hands one captured frame to the dispatcher; 1 when accepted.
    uint8_t HandleReceivedFrame(const RawFrame& frame);
    // Link bookkeeping of an accepted frame.
    void NoteFrameAccepted();
    // -1 until the link is bound to its board.
    int32_t GetLearnedBoardByte() const { return learnedBoardByte_.load(); }
    uint32_t GetPcWord() const { return pcWord_.load(); }
    int32_t GetPcByte() const { return pcByte_.load(); }
    uint32_t GetReceivedSourceByte7() const { return receivedSourceByte7_.load(); }

    // --- dispatcher results (written by the receive thread) ---
    void UpdatePanelKeys(uint32_t keyWord) { panelKeys_.Update(keyWord); }
    void InitPanelKeyMap() { panelKeys_.InitKeyMap(); }
    PanelKeys& Keys() { return panelKeys_; }
    // Keeps the last 10 readings of a head; publishes a steady one as "m_temperature<head>".
    void StoreStableTemperature(int32_t head, double value);
    void ResetPoseRange();
    int32_t GetPoseMaximum() const { return poseMaximum_.load(); }
    int32_t GetPoseMinimum() const { return poseMinimum_.load(); }
    int32_t GetYMoveStatus() const { return ymoveStatus_.load(); }
    uint8_t GetBusyFlag() const { return busyFlag_.load(); }
    int32_t GetEdgeSensorState() const { return edgeSensorState_.load(); }
    uint16_t GetStatusFrameCount() const { return statusFrameCount_.load(); }
    // The last eight readings of sensor i (0..23), newest in bit 0.
    uint8_t GetSensorHistory(int i) const;
    // Last converted temperature of a head (0..7) and the last one that was not -100.
    double GetHeadTemperatureReading(int head);
    double GetLastValidTemperature();
    uint16_t GetHeadVoltageReading(int head) const;
    int32_t GetHeadBoardByte53() const { return headBoardByte53_.load(); }
    int32_t GetHeadBoardByte52() const { return headBoardByte52_.load(); }
    uint32_t GetHeadBoardWord() const { return headBoardWord_.load(); }
    // Copy of status-frame bytes 88-130 as the board sent them (byte order of each field kept).
    std::vector<uint8_t> GetStatusHeaderCopy() const;
    BlockReadReply GetBlockReadReply() const { return blockReply_.Get(); }
    uint64_t GetBlockReadReplySerial() const { return blockReply_.Serial(); }
    bool HasFreshBlockReadReply(uint64_t serial, int32_t start) const { return blockReply_.HoldsFresh(serial, start); }
    // Frames handled so far, and the wait for the next one (at most `most`): a thread waiting for
    // an answer reads the count, checks its answer, then waits past the count.
    // `kinds` (ReceiveSignal kinds) narrows both to the frames the thread waits for.
    uint64_t ReceivedFrameCount(unsigned kinds = ReceiveSignal::kAnyFrame) const { return received_.Count(kinds); }
    bool WaitForReceivedFrame(uint64_t seen, std::chrono::nanoseconds most, unsigned kinds = ReceiveSignal::kAnyFrame)
    {
        return received_.WaitPast(seen, most, kinds);
    }
    void ClearBlockReadReply() { blockReply_.Clear(); }
    const CThermistorTable& Thermistors() const { return thermistors_; }
    // The published temperature of a head ("m_temperature<index mod 8>" of "电压状态").
    double GetHeadTemperature(int32_t index);

    // --- sending ---
    static constexpr double kReplyWaitSeconds = 0.2;
    // Stamps, sends and waits for the board's acknowledgement of this very frame, resending with the
    // same sequence number; 0 when acknowledged (or muted), -1 when the link is down, the board fell
    // silent, or no acknowledgement came before the send deadline.
    int32_t SendPacketWithRetry(uint8_t* frame, uint32_t length);
    // A request the board answers with a frame of its own after the acknowledgement (a block read).
    struct AnswerAfterAck {
        unsigned kinds = ReceiveSignal::kBlockReply;  // the frames that may bring the answer
        std::function<bool()> answered;               // the awaited answer has arrived
        std::function<void()> meanwhile;              // once, when the request is out, before waiting
    };
    // As above, but the wait for the acknowledgement is woken by the answer's kinds, not by the
    // acknowledgement: the answer follows its acknowledgement, so the sender wakes once. The result
    // and the resends are those of the plain send; 0 says acknowledged, the answer may still be on
    // its way (the caller waits for it as after the plain send). `meanwhile` runs also when the send
    // ends before the request went out, ahead of the send's own log lines.
    int32_t SendPacketWithRetry(uint8_t* frame, uint32_t length, const AnswerAfterAck& answer);
    // One key-board panel display line (UTF-8, sent as GBK) at its line address (PanelText.cpp);
    // the int is not used. A failed send is the retry's business.
    void SendPanelText(int unused, uint16_t address, const std::string& text);
    // True when the sender's caller wants a waiting send given up (its stop or cancel request).
    using SendCancelTest = std::function<bool()>;
    // Sends a codec message; motion and parameter commands wait for the board and its motors. That
    // wait ends with -1 on the caller's stop or cancel (`cancelled`), on the link's own stop, and
    // when a link lost meanwhile has not come back within the link-return limit.
    int32_t SendMsg(_Message* msg);
    int32_t SendMsg(_Message* msg, const SendCancelTest& cancelled);
    // A message answered after its acknowledgement (see SendPacketWithRetry with AnswerAfterAck).
    // Motion and parameter commands, and a message that cannot be sent, go as SendMsg(msg) with
    // `meanwhile` run after it.
    int32_t SendMsg(_Message* msg, const AnswerAfterAck& answer);
    // How long such a wait gives a lost link to come back; the network time-out when not set (<= 0).
    void SetLinkReturnLimit(double seconds) { linkReturnLimit_ = seconds; }
    void SendStartPrintMessage();
    void MuteSending() { muted_ = 1; }
    bool IsMuted() const { return muted_.load() != 0; }
    uint32_t GetSequenceCounter() const { return sequence_.load(); }
    int32_t GetNoReplyCount() const { return noReplyCount_.load(); }
    bool IsMotionPending() const { return motionPending_.load() != 0; }
    // Longest time one send may go on while the board is heard but never acknowledges; the network
    // time-out when not set (<= 0).
    void SetSendDeadline(double seconds) { sendDeadline_ = seconds; }
    // How long one attempt waits for its acknowledgement before the resend (kReplyWaitSeconds
    // unless set); tests on a loaded machine widen it so only a lost reply causes a resend.
    void SetReplyWait(double seconds) { replyWait_ = seconds > 0 ? seconds : kReplyWaitSeconds; }

    // --- band frames (CwinpcapBand.cpp) ---
    static constexpr size_t kBandRecordBytes = 848;
    static constexpr int kBandChunkFrames = 100;
    static constexpr double kBandSilenceSeconds = 1.5;
    // How a run of band records goes out in chunks (the ordinary send and the added pass differ).
    struct BandChunkRules {
        int sync = 1;                    // 1: paced by the record time stamps
        bool stopWhenSilent = true;      // a board silent for kBandSilenceSeconds ends the send (true)
        int fullLogCode = 1351;          // "FullFlag" refusal
        bool shortSendFails = true;      // a short transmission logs "长度不对" and fails
        bool waitForPassCommand = true;  // after each chunk, while a pass command is on its way
    };
    // Frames start .. count - 1 of the board's records from `frameBase`, in chunks of 100; false
    // when a chunk was refused for lack of room or went out short. The band index is not used.
    bool SendBandFrames(const uint8_t* frameBase, int32_t startFrame, int32_t bandIndex, int32_t frameCount,
                        int32_t heads);
    bool SendBandChunks(const uint8_t* records, int32_t startFrame, int32_t frameCount, const BandChunkRules& rules);
    // Pacing of a band send: 0 (as fast as the adapter takes them) or 1. `rebuilt` is the added pass.
    static int ChooseBandSync(int heads, int hostAddressByte, bool linkIs1G, bool linkIs10G, bool smallCore,
                              bool rebuilt);
    int BandSync(int heads, bool rebuilt) const;
    // Takes the transmit lock and keeps it beyond the call until ReleaseTransmitLock; held: nothing.
    void TakeTransmitLock();
    void ReleaseTransmitLock();
    void SetPassCommandPending(bool pending) { passCommandPending_ = pending ? 1 : 0; }
    bool IsPassCommandPending() const { return passCommandPending_.load() != 0; }
    void MaskFullFlagSupport(bool value) { fullFlag_ = (fullFlag_.load() != 0 && value) ? 1 : 0; }
    // First byte of the first frame received from the board (0 until then).
    int32_t GetHostAddressByte() const { return pcByte_.load(); }

    // --- logs ---
    void WriteLog(int code, std::string text, std::string fileName = std::string());
    void WriteLogJoined(std::string a, std::string b, std::string c);

    // --- port, for the senders ---
    RawPort* Port() const { return port_.get(); }
    CriticalSection& ReplyLock() { return replyLock_; }
    CriticalSection& SendLock() { return sendLock_; }
    CriticalSection& StatusLock() { return statusLock_; }
    CriticalSection& BlockAccessLock() { return blockAccessLock_; }
    CriticalSection& WaveDownloadLock() { return waveDownloadLock_; }

    // Board memory images (waveform, staging, EEPROM waveform, download), 64 KB each, 0xFF at start.
    uint8_t* WaveImage() { return images_[0].get(); }
    uint8_t* StagingImage() { return images_[1].get(); }
    uint8_t* EepromWaveImage() { return images_[2].get(); }
    uint8_t* DownloadImage() { return images_[3].get(); }
    // The head-board number: 32-bit little-endian at address 8196 of the first image, where the
    // parameter-flash reads put the board's parameter block; 4294967295 until it is read.
    static constexpr int32_t kHeadBoardNumberAt = 8196;
    uint32_t GetHeadBoardNumber() const;

private:
    bool StopRequested() const { return stop_.load(); }
    // The send with its acknowledgement wait; `answer` may be null (the plain send).
    int32_t SendAndAwait(uint8_t* frame, uint32_t length, const AnswerAfterAck* answer);
    // The caller's cancel test or the link's stop request.
    bool SendAbandoned(const SendCancelTest& cancelled) const;
    // Waits for the link to come up again; false on cancel, stop or the link-return limit.
    bool WaitForLinkReturn(const SendCancelTest& cancelled);
    static constexpr int kLinkReturnPollMs = 5;
    void ReleaseMessages();
    // Waits up to `seconds` in short steps; false when the stop request came.
    bool PauseUnlessStopped(double seconds);

    // Set-up and seams.
    RawPortFactory portFactory_;
    std::function<std::vector<std::string>()> adapterSource_;
    std::function<double(const std::string&)> linkSpeedSource_;
    std::vector<std::string> configuredAdapters_;

    // Identity.
    int32_t boardIndex_ = 0;
    int32_t boardNumber_ = 1;
    // Set by the owner while the receive thread writes pulse widths into it.
    std::atomic<double*> voltageTable_{nullptr};
    std::unique_ptr<double[]> ownVoltageTable_;
    CriticalSection* sharedLock_ = nullptr;
    uint8_t* stateFlag_ = nullptr;
    uint8_t singleEepromMode_ = 0;
    AdapterUseMap* adapterTable_ = nullptr;
    BoardSightings* sightings_ = nullptr;
    Decode* codec_ = nullptr;

    // Link state.
    std::atomic<double> timeout_{5.0};
    std::atomic<uint8_t> linkUp_{0};
    std::atomic<uint8_t> linkUpEvent_{0};
    std::atomic<uint8_t> firstConnectionPending_{1};
    std::atomic<uint8_t> frameReceived_{0};
    std::atomic<uint8_t> fullFlag_{0};
    std::atomic<int32_t> mbConnectStatus_{0};
    StopWatch receiveWatchdog_;  // receive thread only
    StopWatch silence_;          // receive thread only
    StopWatch constructed_;
    std::atomic<uint64_t> lastReceiveTick_{0};

    // Binding to the board.
    std::atomic<int32_t> learnedBoardByte_{-1};
    std::atomic<int32_t> pcByte_{0};
    std::atomic<uint32_t> pcWord_{kDefaultPcWord};
    std::atomic<uint32_t> receivedSourceByte7_{0};

    // Adapters.
    std::unique_ptr<RawPort> port_;
    mutable std::mutex namesMutex_;  // adapter list and names, read by other threads
    std::vector<std::string> adapterList_;
    std::string adapterName_;
    std::string goodAdapterName_;
    std::atomic<int32_t> adapterIndex_{0};
    std::atomic<int32_t> workingAdapterIndex_{0};
    std::atomic<int32_t> linksPerAdapter_{1};
    std::atomic<bool> speed1G_{false}, speed2_5G_{false}, speed10G_{false};
    bool claimed_ = false;  // the current adapter name holds one use in the table

    // Locks.
    CriticalSection sendLock_;
    CriticalSection replyLock_;
    CriticalSection statusLock_;
    CriticalSection blockAccessLock_;
    CriticalSection waveDownloadLock_;

    // Messages.
    std::mutex messagesMutex_;
    std::map<std::string, _Message*> messages_;

    std::unique_ptr<uint8_t[]> images_[4];

    // Print-time checks.
    std::atomic<uint8_t> headRecordMismatch_{0};

    // Head-board flags and block access state (mem).
    mutable std::atomic<uint8_t> twoHeadVariant_{0};
    mutable std::atomic<uint8_t> eightHeadVariant_{0};
    std::atomic<uint8_t> preventWaveLoss_{0};
    std::atomic<uint8_t> keepAliveCode_{5};
    StopWatch keepAliveWatch_;  // under the send lock
    uint32_t waveFlashOffset_ = 7168;
    int32_t waveHeadsPerBoard_ = 8;

    // Waveform state (wave).
    mutable std::mutex waveMutex_;  // the lists and the header copy
    std::vector<Waveform> fullWaveforms_;
    std::vector<Waveform> headWaveforms_;
    std::array<uint8_t, kWaveHeaderBytes> waveHeaderCopy_{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::atomic<uint8_t> waveTableValid_{1};
    std::atomic<uint8_t> storedWaveValid_{1};
    std::atomic<int32_t> headOffset_{0};
    std::atomic<int32_t> commonOffset_{0};
    std::atomic<int32_t> boardId_{0};
    void SetWaveHeaderCopy(const uint8_t* header);  // null: all 0xFF

    // Dispatcher.
    // False when the frame ends without bookkeeping (a discarded temperature report).
    bool DecodeStatusFrame(const uint8_t* f, size_t length);
    bool DecodeSubMessage(const uint8_t* f, size_t length);
    bool Bind(const uint8_t* f);
    // Search: notes the board a frame for another link came from, on the adapter open now.
    void NoteSighting(const uint8_t* f);
    // Search: the adapter index where this link's board was heard by another link; -1 when none
    // (or it is the adapter just left).
    int32_t SightedAdapterIndex(const std::string& left);
    void NoteAcknowledgement(const uint8_t* f, size_t length);
    BoardNamedMutex boardMutex_;
    std::string boardMutexProblem_;  // the cause last logged (receive thread only)
    PanelKeys panelKeys_;
    BlockReadReplyBox blockReply_;
    ReceiveSignal received_;
    CThermistorTable thermistors_;
    std::atomic<uint16_t> statusFrameCount_{0};
    std::atomic<uint8_t> busyFlag_{0};
    std::atomic<int32_t> edgeSensorState_{0};
    std::atomic<int32_t> ymoveStatus_{0};
    std::atomic<int32_t> poseMaximum_{0};
    std::atomic<int32_t> poseMinimum_{0};
    std::array<std::atomic<uint8_t>, 24> sensorHistory_{};
    std::array<std::atomic<uint16_t>, kHeadCount> headVoltageReadings_{};
    std::atomic<int32_t> headBoardByte53_{0}, headBoardByte52_{0};
    std::atomic<uint32_t> headBoardWord_{0};
    mutable std::mutex statusCopyMutex_;
    std::vector<uint8_t> statusHeaderCopy_;
    // Guarded by the status lock.
    double headTemperatures_[kHeadCount] = {};
    double lastValidTemperature_ = 0.0;
    double temperatureHistory_[kHeadCount][10] = {};
    int32_t temperatureCount_[kHeadCount] = {};

    // Sending.
    std::atomic<uint8_t> muted_{0};
    std::atomic<uint32_t> sequence_{0};
    std::atomic<int32_t> noReplyCount_{0};
    std::atomic<uint8_t> motionPending_{0};
    std::atomic<double> sendDeadline_{0.0};
    std::atomic<double> replyWait_{kReplyWaitSeconds};
    std::atomic<double> linkReturnLimit_{0.0};
    // Sequence number echoed by the last print return; kNoAck after the sender's reset.
    static constexpr uint64_t kNoAck = ~0ull;
    std::atomic<uint64_t> ackedSequence_{kNoAck};

    // Band sending.
    std::atomic<bool> transmitHeld_{false};  // the transmit lock holds one hold of replyLock_
    std::atomic<uint8_t> passCommandPending_{0};
    std::atomic<bool> sendResult_{true};

    // Receive thread.
    std::atomic<bool> stop_{false};
    std::thread receiveThread_;
};
