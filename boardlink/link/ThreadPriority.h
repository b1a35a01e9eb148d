#pragma once
// Raises the calling thread above normal (nice -10, the highest normal level) so the band
// pacing and the 1 ms polls hold on a loaded machine.

// False when the system does not allow it (no CAP_SYS_NICE); the thread keeps its priority.
bool RaiseThreadPriority();
