#pragma once
// How many band stage workers a job gets. The band stage (transposition, frame packing, clearing)
// is bound by memory bandwidth, so it gains from workers up to the cores it may use while the pass
// is large; a small pass gets few, as thread starts would cost more than they save.

// `allowed`: the count "Threadnum.txt" allows (4, 8 or 16; 0 means 4); `framedHeads`: heads of all
// boards (boards x heads); `cores`: the cores the process may run on (0 when unknown: 4 assumed).
// One worker per four heads, at least two, and never more than allowed or than the cores.
int ChooseBandWorkers(int allowed, int framedHeads, unsigned cores);

// The cores the calling thread may run on (its affinity, which a process started under taskset or
// in a limited control group inherits); the machine's hardware threads where that cannot be read,
// 0 when neither is known.
unsigned UsableCores();
