// Set-up, thread ownership and the small helpers of the machine procedures.
#include "operations/procedures/MachineProcedures.h"

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/motion/MotionControl.h"

MachineProcedures::MachineProcedures(MachineState& state, MotionControl& motion, PeripheralDrive& drive,
                                     CParamStore& store, MessageSet& messages, ProcedureHost& host)
    : state_(state), motion_(motion), drive_(drive), store_(store), messages_(messages), host_(host)
{
    // The lambda captures nothing and calls a static method, so motion control can ask from
    // whichever thread it is running on.
    motion_.SetOnWetSprayThreadTest([] { return OnAutoWetSprayThread(); });
}

MachineProcedures::~MachineProcedures()
{
    // Threads are joined before the test is cleared, since a procedure still running may go on
    // calling motion control.
    StopThreads();
    motion_.SetOnWetSprayThreadTest(nullptr);
}

void MachineProcedures::StopThreads()
{
    // The moisturising thread ends at its next check, the others between their steps.
    if (state_.wetSprayRunning.load()) state_.wetSprayStopRequest = 1;
    // This blocks until each body has returned and refuses later starts, so it must not be reached
    // from one of those threads.
    threads_.StopAndJoin();
}

void MachineProcedures::ShowInkStackHomingFailure()
{
    Show("墨栈回原点失败,请检查墨栈传感器和墨栈电机!",
         "Ink stack back to the origin of failure, please check the ink sensors and ink stack machine!");
}

void MachineProcedures::Sleep(int ms) { motion_.Clock().SleepMs(ms); }
double MachineProcedures::Now() { return motion_.Clock().Seconds(); }

Cwinpcap* MachineProcedures::Board(int index)
{
    const std::vector<Cwinpcap*> boards = host_.Boards();
    // The sign is tested before the cast, because -1 as size_t would become a huge index. Callers
    // get null for a board that is not in use.
    return index >= 0 && size_t(index) < boards.size() ? boards[size_t(index)] : nullptr;
}

double MachineProcedures::Pose()
{
    Cwinpcap* board = Board(0);
    // Without a board 0 the position reads 0.0, the same as a real zero.
    return board != nullptr ? board->GetParamValue("板卡状态", "Pose") : 0.0;
}
