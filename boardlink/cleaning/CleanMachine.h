#pragma once
// What the cleaning-step executor needs of the machine: link state, motion, origin procedures,
// the peripheral drive word, a few settings and board-0 positions, messages, logs and sleeping.
// The main window implements it over its board links; tests use doubles.
#include <cstdint>
#include <string>

class CleanMachine {
public:
    virtual ~CleanMachine() = default;

    virtual bool IsLinkLost() = 0;
    virtual bool HasBoardFault() = 0;
    // The cleaning table has been read completely.
    virtual bool IsCleaningConfigRead() = 0;

    virtual bool WaitMotionComplete(int delayMs) = 0;
    virtual int IsMotionBusy() = 0;
    virtual bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double accTime) = 0;
    virtual bool MoveInkStackToOrigin(bool unused, bool stopMoisturising, int attempt) = 0;
    virtual bool IsInkStackAtOrigin() = 0;
    virtual bool MoveScraperToOrigin() = 0;
    virtual void MoveCarriageToOrigin(int attempt) = 0;
    virtual void CheckCarriageAtOrigin() = 0;
    virtual bool RaiseInkStack(int pulses) = 0;
    virtual bool FlashSpray(int seconds, int inkStackHeight, int frequency, double strength, bool fromCleaning) = 0;

    // Drive words: the value may hold bits above 32 on single-EEPROM machines.
    virtual bool SetPeripheralDriveValue(int board, uint64_t value, bool keepLast) = 0;
    virtual bool SendYMoveDriveValue(uint32_t value) = 0;
    // The kept high nibble of the last drive word, in place (bits 28-31).
    virtual uint32_t GetKeptDriveNibble() = 0;

    // Board 0 positions and settings.
    virtual double GetZPosition() = 0;      // "板卡状态" Z_QEP1_Position
    virtual double GetPalletHeight() = 0;   // "EEPROM设置" pallet_height
    virtual double GetZOffset() = 0;
    virtual double GetCarriagePose() = 0;   // "板卡状态" Pose
    virtual double GetXResolution() = 0;

    // Machine options.
    virtual bool IsMultiBoard() = 0;
    virtual int ReadBoardCount() = 0;       // "board.txt"
    // Board links bound, whatever "board.txt" says; outputs are switched off on every one.
    virtual int GetBoardLinkCount() = 0;
    virtual bool IsSingleEepromMode() = 0;
    virtual bool IsM1NotSuck() = 0;
    virtual bool IsV5() = 0;
    virtual bool GetCombinedSupplyAlarmLamp() = 0;

    virtual void ShowMessage(const std::string& text) = 0;
    virtual void Log(int code, const std::string& text) = 0;
    virtual void Sleep(int milliseconds) = 0;
};
