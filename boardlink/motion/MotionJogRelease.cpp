// Stop on release of the press-and-hold moves: the window's timer and the panel screens stop a jog
// whose button and panel key are both up, in case the release itself was never delivered.
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MotionControl.h"

namespace {
// PanelKeys::JogLevel order.
constexpr int kPanelLeft = 0, kPanelRight = 1, kPanelUp = 2, kPanelDown = 3;
}  // namespace

bool MotionControl::PanelJogKeyHeld(int key)
{
    // Keys are active low: level 1 while the key is not held.
    Cwinpcap* board = MainBoard();
    return board != nullptr && board->Keys().JogLevel(key) == 0;
}

void MotionControl::StopXJogOnRelease()
{
    if (LinkLost() || state_.xJogStarting.load()) return;
    if (state_.xMoveActive.load() && !JogButtonHeld(JogButton::MoveRight) && !PanelJogKeyHeld(kPanelRight) &&
        Status("PWMxx_Complete") == 1) {
        Log(0, "MotorStop(1)");
        StopMotor(kMotorX);
    }
    if (state_.jogRunning.load() && !JogButtonHeld(JogButton::MoveLeft) && !PanelJogKeyHeld(kPanelLeft) &&
        Status("PWMxx_Complete") == 1) {
        Log(0, "MotorStop(1)");
        StopMotor(kMotorX);
    }
}

void MotionControl::StopYJogOnRelease()
{
    if (LinkLost() || state_.continuousYMove.load() || (yMoveOwned_ && yMoveOwned_()) || state_.printing.load() ||
        state_.motionTest.load())
        return;
    if (JogButtonHeld(JogButton::MoveDownY) || JogButtonHeld(JogButton::MoveUpY)) return;
    if (PanelJogKeyHeld(kPanelDown) || PanelJogKeyHeld(kPanelUp)) return;
    if (Status("ymoveStatus") == 1) {
        Log(0, "MotorStop(2)");
        StopMotor(kMotorY);
    }
}
