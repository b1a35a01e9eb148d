#pragma once
// What the cases share: the machine around the running program, and the program's time.
#include "ProgramRig.h"

namespace progtest {

ProgramRig& Rig();
// Seconds since the program was started.
double SecondsSinceStart();

}  // namespace progtest
