/*
 * Carries out one cleaning step through the machine interface and reports whether the procedure
 * may go on. A step first passes the checks of link, board fault and table state, then waits for
 * earlier motion to end, and is then dispatched by its name. Moves generally wait for completion
 * before returning, and pumps are switched on, timed and switched off within the one call. The
 * helpers that build drive words only compute values; sending them is left to the step functions.
 */
#include "boardlink/cleaning/CleanStepExecutor.h"

#include <cmath>
#include <cstdlib>

#include "common/LangText.h"

namespace {

// The carriage counts as moved beyond 1.75 mm.
constexpr double kCarriageMovedInchFactor = 0.0688976377952756;
// The ink stack counts as at its top (capping) within this many pulses.
constexpr double kInkStackTopPulses = 500.0;

void Show(CleanMachine& m, const char* chinese, const char* english)
{
    m.ShowMessage(PickLangString(chinese, english));
}

void ShowInkStackFailure(CleanMachine& m)
{
    Show(m, "墨栈回原点失败,请检查墨栈传感器和墨栈电机!",
         "Ink stack back to the origin of failure, please check the ink sensors and ink stack machine!");
}

// Needs both a successful move and the at-origin reading, as either alone may not show that the
// stack is down. Failure is reported here, so callers just return false.
bool InkStackDown(CleanMachine& m)
{
    if (!m.MoveInkStackToOrigin(false, true, 0) || !m.IsInkStackAtOrigin()) {
        ShowInkStackFailure(m);
        return false;
    }
    return true;
}

// Pumps outside 0 to 63 count as off, which lets callers scan ranges that run past the mask.
bool IsPumpOn(const CleanStep& step, int pump)
{
    if (pump < 0 || pump >= 64)
        return false;
    return (step.pumpMask[static_cast<size_t>(pump / 16)] >> (pump % 16)) & 1;
}

// Drive-word bit of pump j (0..7) of group g.
uint64_t PumpBit(int group, int j)
{
    // Each group takes eight bits, with its upper four pumps below its lower four. Group 0 puts
    // pumps 0-3 on bits 12-15 and 4-7 on bits 8-11; group 1 uses 22-25 and 18-21. In group 2 pumps
    // 0-3 would land on 32-35, and the modulo wraps them to bits 0-3.
    const int bit = (j < 4 ? 10 * group + 12 + j : 10 * group + 4 + j) % 32;
    return uint64_t{1} << bit;
}

// Pumps first..first+count-1, numbered from 0 again, by the group rule.
uint64_t PumpRange(const CleanStep& step, int first, int count)
{
    uint64_t value = 0;
    for (int p = 0; p < count; ++p)
        if (IsPumpOn(step, first + p))
            value |= PumpBit(p / 8, p % 8);
    return value;
}

int BoardCount(CleanMachine& m)
{
    if (!m.IsMultiBoard())
        return 1;
    const int boards = m.ReadBoardCount();
    // A count of 0 or less is treated as one board, so there is a drive word for board 0 in any
    // case.
    return boards > 0 ? boards : 1;
}

bool CarriageMove(CleanMachine& m, CleanStep& step, bool left)
{
    // Refuses to move the carriage while the stack is near its top. With Z at 10000, pallet height
    // 9800 and offset 100 the result is 300, below 500, so the step fails without a message.
    if (std::fabs(m.GetZPosition() - m.GetPalletHeight() + m.GetZOffset()) < kInkStackTopPulses)
        return false;
    const int before = static_cast<int>(m.GetCarriagePose());
    // The limits differ by direction: a speed of 300 becomes 800 to the left but stays 300 to the
    // right. The new speed remains in the caller's step.
    if (left ? step.moveSpeed < 800 : step.moveSpeed < 100)
        step.moveSpeed = 800;
    m.MoveMotor(1, static_cast<int>(step.moveDistance), left ? 1 : 0, static_cast<int>(step.moveSpeed), 50, 0.4);
    if (!m.WaitMotionComplete(0))
        return false;
    // At 720 dpi the threshold is about 49.6 pulses. A smaller change of pose is reported, but the
    // procedure still goes on.
    if (std::fabs(before - m.GetCarriagePose()) < kCarriageMovedInchFactor * m.GetXResolution()) {
        if (left)
            Show(m, "小车正向移动失败,请检查小车电机,请确认墨栈高度!",
                 "X move left failure, please check the x motor and ink stack pose!");
        else
            Show(m, "小车反向移动失败,请检查小车电机,请确认墨栈高度!",
                 "X move right failure, please check the x motor and ink stack pose!");
    }
    return true;
}

bool SuckInk(CleanMachine& m, const CleanStep& step)
{
    // The words are computed before anything is sent, and the index in the list is the board
    // number.
    const std::vector<uint64_t> values = SuckInkDriveValues(step, m);
    for (size_t board = 0; board < values.size(); ++board)
        m.SetPeripheralDriveValue(static_cast<int>(board), values[board], false);
    m.Log(2515, "吸墨开始");
    const double ms = step.suctionSeconds * 1000.0;
    // A negative or non-finite time becomes no wait at all, which also keeps the conversion to int
    // defined.
    m.Sleep(std::isfinite(ms) && ms > 0 ? static_cast<int>(ms) : 0);
    // Every linked board, not only those "board.txt" counts: no pump may stay on anywhere.
    const int links = m.GetBoardLinkCount();
    for (int board = 0; board < links; ++board)
        m.SetPeripheralDriveValue(board, 0, false);
    m.Log(2521, "吸墨结束");
    // The link is tested only after the off words have been sent, so a loss during the wait does
    // not skip them.
    return !m.IsLinkLost();
}

bool DeviceDriver(CleanMachine& m, const CleanStep& step)
{
    // An empty mask sends a plain 0, without the kept nibble that the other branch may add.
    if (step.outputMask == 0) {
        m.SendYMoveDriveValue(0);
    } else {
        uint32_t word = DeviceDriverWord(step.outputMask);
        // The new word would otherwise clear bits 28-31, so on this configuration the kept ones
        // are merged in. They share these bits with outputs 20-23, which therefore stay on if the
        // kept nibble has them set.
        if (m.IsV5() && m.GetCombinedSupplyAlarmLamp() && BoardCount(m) > 1)
            word |= m.GetKeptDriveNibble();
        m.SendYMoveDriveValue(word);
    }
    return !m.IsLinkLost();
}

bool WaitOrFail(CleanMachine& m) { return m.WaitMotionComplete(0); }

}  // namespace

uint32_t DeviceDriverWord(uint32_t outputMask)
{
    // A rotation left by 8, so no output is lost: mask 0x00000100 (output 8) becomes 0x00010000,
    // and output 24 lands on bit 0.
    return (outputMask << 8) | (outputMask >> 24);
}

std::vector<uint64_t> SuckInkDriveValues(const CleanStep& step, CleanMachine& m)
{
    const int boards = BoardCount(m);
    if (m.IsSingleEepromMode()) {
        uint64_t value = PumpRange(step, 0, 24);
        // Pumps 24-29 go above the 32-bit word by the same swapped order: 24-27 on bits 36-39, 28
        // and 29 on bits 32 and 33. This is why the drive value has 64 bits.
        if (m.IsM1NotSuck() && m.IsV5() && boards > 2) {
            for (int pump = 24; pump < 30; ++pump) {
                if (!IsPumpOn(step, pump))
                    continue;
                const int j = pump % 8;
                value |= uint64_t{1} << (j >= 4 ? 32 + (j - 4) : 36 + j);
            }
        }
        return {value};
    }
    // Board 0 takes pumps 0-23 and board 1 pumps 24-35, whatever the board count says. On board 1
    // numbering restarts, so pump 32 is the first of group 1, on bit 22.
    if (m.IsV5())
        return {PumpRange(step, 0, 24), PumpRange(step, 24, 12)};
    std::vector<uint64_t> values;
    // Here each board drives eight pumps in group 0: pump 8 is bit 12 on board 1. Boards past the
    // eighth get 0.
    for (int b = 0; b < boards; ++b)
        values.push_back(PumpRange(step, 8 * b, 8));
    return values;
}

bool ExecuteCleanStep(CleanMachine& m, CleanStep& step)
{
    // The link is tested first and fails silently; the two checks after it tell the user why the
    // step was refused.
    if (m.IsLinkLost())
        return false;
    if (m.HasBoardFault()) {
        Show(m, "初始化,清洗失败!", "Initial,clean failed!");
        return false;
    }
    if (!m.IsCleaningConfigRead()) {
        Show(m, "配置读取中!", "In the configuration to read!");
        return false;
    }
    if (!m.WaitMotionComplete(0))
        return false;
    m.Log(2169, "执行清洗步骤" + std::to_string(step.procedureIndex));
    m.Log(2171, step.stepName);

    switch (FindCleanStepType(step.stepName)) {
    case kCleanSleep:
        m.Sleep(step.sleepSeconds * 1000);
        return !m.IsLinkLost();
    case kCleanXOrigin:
        // The stack must be down before the carriage travels; if that cannot be confirmed the
        // carriage is not started.
        if (!InkStackDown(m))
            return false;
        m.MoveCarriageToOrigin(0);
        m.Sleep(500);
        if (!WaitOrFail(m))
            return false;
        m.CheckCarriageAtOrigin();
        return true;
    case kCleanM5Origin:
        return m.MoveScraperToOrigin();
    case kCleanZOrigin:
        if (!m.MoveInkStackToOrigin(false, true, 0)) {
            ShowInkStackFailure(m);
            return false;
        }
        if (m.IsLinkLost())
            return false;
        // Unlike the shared helper, a stack that moved but is not at its origin ends the step
        // without a message.
        return m.IsInkStackAtOrigin();
    case kCleanM4MoveUp:
        if (step.moveSpeed < 100)
            step.moveSpeed = 800;
        m.MoveMotor(4, static_cast<int>(step.moveDistance), 1, static_cast<int>(step.moveSpeed), 50, 0.4);
        return WaitOrFail(m);
    case kCleanXMoveLeft:
        return CarriageMove(m, step, true);
    case kCleanXMoveRight:
        return CarriageMove(m, step, false);
    case kCleanM5MoveUp:
    case kCleanM5MoveDown:
        // Both directions share this branch, and the name decides again: 1 for up, 0 for down. The
        // speed is fixed, as the record holds none for this type.
        m.MoveMotor(5, static_cast<int>(step.moveDistance), FindCleanStepType(step.stepName) == kCleanM5MoveUp ? 1 : 0,
                    8000, 50, 0.4);
        return WaitOrFail(m);
    case kCleanS2MoveUp:
        m.MoveMotor(6, static_cast<int>(step.moveDistance), 1, 8000, 50, 0.4);
        // Polls every millisecond until motion is no longer busy, and tests the link on each pass
        // so that a lost link ends the loop.
        while (m.IsMotionBusy() != 0) {
            if (m.IsLinkLost())
                return false;
            m.Sleep(1);
        }
        return true;
    case kCleanZMoveUp:
        // Going to the origin first makes the distance count from there, not from wherever the
        // stack was.
        if (!InkStackDown(m))
            return false;
        if (!m.RaiseInkStack(static_cast<int>(step.moveDistance))) {
            Show(m, "墨栈正向移动失败,清洗停止!", "The ink stack failed to move forward and the cleaning stopped!");
            return false;
        }
        return WaitOrFail(m);
    case kCleanSuckInk:
        return SuckInk(m, step);
    case kCleanFlash:
        return m.FlashSpray(step.flashSeconds, static_cast<int>(step.inkStackHeight), step.flashFrequency,
                            static_cast<double>(step.flashStrength), true);
    case kCleanDeviceDriver:
        return DeviceDriver(m, step);
    // Reached when the name matches no type in the current language, even if the step's type code
    // is valid.
    default:
        Show(m, "清洗步骤错误,请断电重启,请重新配置清洗步骤!",
             "The cleaning step is incorrect. Please power off and restart. Please reconfigure the cleaning step!");
        return false;
    }
}

bool ExecuteDeviceDriverStep(CleanMachine& m, uint32_t outputMask)
{
    CleanStep step;
    step.stepType = kCleanDeviceDriver;
    // The name must be set because dispatch ignores the type code. The step then passes the same
    // checks as any other, so it is refused too while the cleaning table is unread.
    step.stepName = GetCleanStepName(kCleanDeviceDriver);
    step.outputMask = outputMask;
    return ExecuteCleanStep(m, step);
}
