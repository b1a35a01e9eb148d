#pragma once
// The main window's access to the boards' EEPROM: single-byte reads and writes through the shared
// "运动控制" message, named parameters of a codec message written byte by byte, the block read
// through the shared "连续读取" message, and the parameter images that serve byte reads while the
// start-up configuration read runs. The main window owns one and lends it what it knows (links,
// codec, shared messages, link-lost and printing tests, message box).
//
// Every repetition is bounded: a board that never answers, a cell that never takes its value or a
// link that is lost ends in a reported failure, never in an endless loop.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Cwinpcap;
class CriticalSection;
class Decode;
struct _Message;

class BoardEepromAccess {
public:
    static constexpr int kMaxBoards = 9;
    static constexpr uint32_t kParameterImageSize = 9728;
    static constexpr uint32_t kProtectedAddresses = 4;  // addresses 0..3

    // ReadEepromByte: no byte (skipped, link lost, send failed, no answer) - distinct from a real 0.
    static constexpr int32_t kNoByte = -1;
    // WriteEepromByte results.
    static constexpr uint8_t kWritten = 0;
    static constexpr uint8_t kSkipped = 1;
    static constexpr uint8_t kWriteFailed = 2;
    // WriteParameterToBoard / WriteParameter results besides 0 (written or skipped).
    static constexpr int32_t kNoSuchParameter = -1;
    static constexpr int32_t kParameterWriteFailed = -2;

    // Bounds of the repetitions.
    static constexpr int kByteReadAttempts = 3;       // each waits up to 1 s for the answer
    static constexpr double kByteAnswerSeconds = 1.0;
    static constexpr int kByteWriteRounds = 5;
    static constexpr int kByteReadBacks = 5;
    static constexpr int kByteWriteRestarts = 3;
    static constexpr double kMainBoardBusySeconds = 10.0;
    static constexpr int kBlockReadAttempts = 10;

    using Test = std::function<bool()>;
    // Chinese text, English text, board suffix (-1: none).
    using MessageBox = std::function<void(const std::string&, const std::string&, int)>;

    BoardEepromAccess();

    // ---- what the main window lends
    void SetBoards(std::vector<Cwinpcap*> boards) { boards_ = std::move(boards); }
    void SetCodec(Decode* codec) { codec_ = codec; }
    // The main window's shared "运动控制" and "连续读取" messages.
    void SetSharedMessages(_Message* motion, _Message* blockRead);
    void SetSingleEepromModeTest(Test test) { singleEeprom_ = std::move(test); }
    void SetLinkLostTest(Test test) { linkLost_ = std::move(test); }
    void SetPrintingTest(Test test) { printing_ = std::move(test); }
    void SetMessageBox(MessageBox box) { messageBox_ = std::move(box); }
    void SetLogLock(CriticalSection* lock) { logLock_ = lock; }

    // Addresses 0..3 take writes only while this is set (parameter import, set-up window).
    void SetLowAddressWrites(bool on) { lowAddressWrites_ = on; }
    bool GetLowAddressWrites() const { return lowAddressWrites_.load(); }
    // While set, byte reads answer from the parameter images instead of the boards.
    void SetImageCache(bool on) { imageCache_ = on; }
    bool GetImageCache() const { return imageCache_.load(); }
    // The parameter image of a board (9728 bytes, 0xFF until read); null for a bad index.
    uint8_t* ParameterImage(int32_t board);

    // ---- operations
    uint8_t ReadBoardEepromBlock(int32_t address, uint8_t* buffer, int32_t depth, Cwinpcap* link);
    int32_t ReadEepromByte(uint32_t address, int32_t board);
    uint8_t WriteEepromByte(uint32_t address, uint32_t value, int32_t board);
    int32_t WriteParameterToBoard(_Message* msg, const std::string& name, int32_t board);
    int32_t WriteParameter(_Message* msg, const std::string& name);
    bool IsAnyMBConnectStatusSet();

private:
    Cwinpcap* Board(int32_t index) const;
    bool SkippedInSingleEepromMode(Cwinpcap* link, int32_t board);
    bool LinkLost() const { return linkLost_ && linkLost_(); }
    bool Printing() const { return printing_ && printing_(); }
    void Log(int code, const std::string& text);
    // Sends one "运动控制" byte command; false when the send failed.
    bool SendByteCommand(Cwinpcap* link, int command, uint32_t address, uint32_t value);
    int32_t WriteParameterBytes(_Message* msg, const std::string& name, int32_t board, bool wholeMessage);

    std::vector<Cwinpcap*> boards_;
    Decode* codec_ = nullptr;
    _Message* motion_ = nullptr;
    _Message* blockRead_ = nullptr;
    Test singleEeprom_;
    Test linkLost_;
    Test printing_;
    MessageBox messageBox_;
    CriticalSection* logLock_ = nullptr;
    std::atomic<bool> lowAddressWrites_{false};
    std::atomic<bool> imageCache_{false};
    std::vector<std::array<uint8_t, kParameterImageSize>> images_;
};
