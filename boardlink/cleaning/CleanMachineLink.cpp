/*
 * Passes the cleaning executor's requests on to motion control, the drive word, the parameter
 * store and the main board link, mostly one call for one call. What remains goes through the
 * optional functions in the services, and each of these is tested before it is called, so a
 * missing one gives a fixed answer instead of an exception. The object keeps no machine state of
 * its own. The runner must be installed before motion control can route a device-driver step back
 * through this object into the executor.
 */
#include "boardlink/cleaning/CleanMachineLink.h"

#include "boardlink/store/CParamStore.h"
#include "boardlink/cleaning/CleanStepExecutor.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MotionControl.h"
#include "boardlink/motion/PeripheralDrive.h"
#include "common/ConfigFiles.h"

// Keeps references and a plain pointer without owning them, so the four objects must outlive this
// one. The main board may be null; the two position getters that use it then give 0.0.
CleanMachineLink::CleanMachineLink(MotionControl& motion, PeripheralDrive& drive, CParamStore& store,
                                   Cwinpcap* mainBoard, Services services)
    : motion_(motion), drive_(drive), store_(store), mainBoard_(mainBoard), services_(std::move(services))
{
}

void CleanMachineLink::InstallDeviceDriverStepRunner()
{
    // The lambda captures this object's address, so the object must stay in place and alive for as
    // long as motion control may call the runner.
    motion_.SetDeviceDriverStepRunner([this](uint32_t mask) { ExecuteDeviceDriverStep(*this, mask); });
}

// Without the function the link counts as present, so steps are not refused for this reason.
bool CleanMachineLink::IsLinkLost() { return services_.isLinkLost && services_.isLinkLost(); }
bool CleanMachineLink::HasBoardFault() { return motion_.HasBoardFault(); }

// Without the function the table counts as unread, and the executor then refuses every step.
bool CleanMachineLink::IsCleaningConfigRead()
{
    return services_.isCleaningConfigRead && services_.isCleaningConfigRead();
}

bool CleanMachineLink::WaitMotionComplete(int delayMs) { return motion_.WaitMotionComplete(delayMs); }
int CleanMachineLink::IsMotionBusy() { return motion_.IsMotionBusy(); }

bool CleanMachineLink::MoveMotor(int motor, int pulses, int direction, int maxSpeed, int minSpeed, double accTime)
{
    return motion_.MoveMotor(motor, pulses, direction, maxSpeed, minSpeed, accTime);
}

bool CleanMachineLink::MoveInkStackToOrigin(bool unused, bool stopMoisturising, int attempt)
{
    return motion_.MoveInkStackToOrigin(unused, stopMoisturising, attempt);
}

bool CleanMachineLink::IsInkStackAtOrigin() { return motion_.IsInkStackAtOrigin(); }
bool CleanMachineLink::MoveScraperToOrigin() { return motion_.MoveScraperToOrigin(); }
void CleanMachineLink::MoveCarriageToOrigin(int attempt) { motion_.MoveCarriageToOrigin(attempt); }
void CleanMachineLink::CheckCarriageAtOrigin() { motion_.CheckCarriageAtOrigin(); }
bool CleanMachineLink::RaiseInkStack(int pulses) { return motion_.RaiseInkStack(pulses); }

bool CleanMachineLink::FlashSpray(int seconds, int inkStackHeight, int frequency, double strength, bool fromCleaning)
{
    // A missing spray function gives false, which the executor returns as a failed flash step.
    return services_.flashSpray && services_.flashSpray(seconds, inkStackHeight, frequency, strength, fromCleaning);
}

bool CleanMachineLink::SetPeripheralDriveValue(int board, uint64_t value, bool keepLast)
{
    // The drive takes the value first and the board third, the reverse of this interface's order.
    return drive_.SetPeripheralDriveValue(value, false, board, keepLast);
}

bool CleanMachineLink::SendYMoveDriveValue(uint32_t value)
{
    // The cast keeps the bit pattern: output 23 sits on bit 31, so its word becomes a negative
    // int.
    return drive_.SendYMoveDriveValue(static_cast<int>(value), false, 0);
}

uint32_t CleanMachineLink::GetKeptDriveNibble() { return drive_.GetKeptHighNibble(); }

double CleanMachineLink::GetZPosition()
{
    return mainBoard_ ? mainBoard_->GetParamValue("板卡状态", "Z_QEP1_Position") : 0.0;
}

double CleanMachineLink::GetPalletHeight() { return store_.GetValue("pallet_height"); }
double CleanMachineLink::GetZOffset() { return motion_.GetZOffset(); }

double CleanMachineLink::GetCarriagePose()
{
    return mainBoard_ ? mainBoard_->GetParamValue("板卡状态", "Pose") : 0.0;
}

double CleanMachineLink::GetXResolution() { return store_.GetXResolution(); }
bool CleanMachineLink::IsMultiBoard() { return store_.IsMultiBoard(); }
int CleanMachineLink::ReadBoardCount() { return ReadBoardType(); }
// Counts the links the drive holds, while the count above is read from configuration; the two can
// differ, and switching pumps off relies on this one.
int CleanMachineLink::GetBoardLinkCount() { return drive_.GetBoardCount(); }
bool CleanMachineLink::IsSingleEepromMode() { return store_.IsSingleEepromMode(); }
bool CleanMachineLink::IsM1NotSuck() { return store_.IsM1NotSuck(); }
bool CleanMachineLink::IsV5() { return store_.IsV5(); }
bool CleanMachineLink::GetCombinedSupplyAlarmLamp() { return store_.GetCombinedSupplyAlarmLamp(); }

void CleanMachineLink::ShowMessage(const std::string& text)
{
    if (services_.showMessage)
        services_.showMessage(text);
}

void CleanMachineLink::Log(int code, const std::string& text)
{
    if (services_.log)
        services_.log(code, text);
}

void CleanMachineLink::Sleep(int milliseconds) { motion_.Clock().SleepMs(milliseconds); }
