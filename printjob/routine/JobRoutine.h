#pragma once
// The print job routine: one job from its first check to an opened and started print data
// engine (phases 1 to 4: pre-checks, machine checks, PRN conversion, engine set-up). Each phase
// lets the job go on or refuses it with one message pair and returns false; the guards and the
// engine job in the job context undo what was started on every way out.
#include <cstdint>

class JobRoutineServices;
struct JobContext;

// Phase 1: media width, start-up wait, ink time, head temperature question, stored warning, the
// drive-word guard and the per-job resets, waveform checks.
bool RunJobPreChecks(JobRoutineServices& services, JobContext& job);
// Phase 2: head tables and per-job values, head count, fibre and network link, paper and
// pendulum, print origin, discard rows, pass defaults, colour count, first job parameters.
bool RunMachineChecks(JobRoutineServices& services, JobContext& job);
// Phase 3: the job's raster converted when it does not fit the printer.
bool RunJobConversion(JobRoutineServices& services, JobContext& job);
// Phase 4: head layout, passes, feathering, labels; the engine opened and started.
bool RunEngineSetUp(JobRoutineServices& services, JobContext& job);

// Phases 1 to 4 on the caller's context: true when the engine job runs.
bool PrepareJob(JobRoutineServices& services, JobContext& job);
// The whole routine for the current task; the result is not used by the caller.
uint8_t RunJobRoutine(JobRoutineServices& services);
