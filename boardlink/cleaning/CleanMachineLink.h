#pragma once
// The cleaning-step executor's machine over the main window's motion control, drive word,
// parameter store and main board link. What belongs to other parts of the program (the cleaning
// table's read state, the flash spray, messages and logs) comes in as functions.
#include <functional>
#include <string>

#include "boardlink/cleaning/CleanMachine.h"

class CParamStore;
class Cwinpcap;
class MotionControl;
class PeripheralDrive;

class CleanMachineLink : public CleanMachine {
public:
    struct Services {
        std::function<bool()> isLinkLost;
        std::function<bool()> isCleaningConfigRead;
        // Flash spray of a cleaning step: seconds, ink-stack height, frequency, strength, from cleaning.
        std::function<bool(int, int, int, double, bool)> flashSpray;
        std::function<void(const std::string&)> showMessage;
        std::function<void(int, const std::string&)> log;
    };

    CleanMachineLink(MotionControl& motion, PeripheralDrive& drive, CParamStore& store, Cwinpcap* mainBoard,
                     Services services);

    // Lets the motion control's X-origin lock release run its output step through the executor.
    void InstallDeviceDriverStepRunner();

    bool IsLinkLost() override;
    bool HasBoardFault() override;
    bool IsCleaningConfigRead() override;
    bool WaitMotionComplete(int delayMs) override;
    int IsMotionBusy() override;
    bool MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double accTime) override;
    bool MoveInkStackToOrigin(bool unused, bool stopMoisturising, int attempt) override;
    bool IsInkStackAtOrigin() override;
    bool MoveScraperToOrigin() override;
    void MoveCarriageToOrigin(int attempt) override;
    void CheckCarriageAtOrigin() override;
    bool RaiseInkStack(int pulses) override;
    bool FlashSpray(int seconds, int inkStackHeight, int frequency, double strength, bool fromCleaning) override;
    bool SetPeripheralDriveValue(int board, uint64_t value, bool keepLast) override;
    bool SendYMoveDriveValue(uint32_t value) override;
    uint32_t GetKeptDriveNibble() override;
    double GetZPosition() override;
    double GetPalletHeight() override;
    double GetZOffset() override;
    double GetCarriagePose() override;
    double GetXResolution() override;
    bool IsMultiBoard() override;
    int ReadBoardCount() override;
    int GetBoardLinkCount() override;
    bool IsSingleEepromMode() override;
    bool IsM1NotSuck() override;
    bool IsV5() override;
    bool GetCombinedSupplyAlarmLamp() override;
    void ShowMessage(const std::string& text) override;
    void Log(int code, const std::string& text) override;
    void Sleep(int milliseconds) override;

private:
    MotionControl& motion_;
    PeripheralDrive& drive_;
    CParamStore& store_;
    Cwinpcap* mainBoard_;
    Services services_;
};
