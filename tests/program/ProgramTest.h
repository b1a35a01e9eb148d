#pragma once
// What the cases share: the machine around the running program, and the program's time.
#include "ProgramRig.h"

namespace progtest {

ProgramRig& Rig();
// Seconds since the program was started.
double SecondsSinceStart();
// The code the running program ended with; -1 while it runs.
int ProgramExitCode();
// Once the program has ended by its own close (within `seconds`), starts it again in the same
// program folder on the same boards, as an operator restarting it; false when it did not end.
bool StartProgramAgain(double seconds);
// Asks the running program to close as SIGTERM and SIGINT ask it (the close procedure, its
// question answered Yes).
void StopAsSignalDoes();

}  // namespace progtest
