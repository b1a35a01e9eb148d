#pragma once
// The read-back check of the active waveform is CReadMIF::VerifyWaveBlock (CReadMIF.h). Each try
// asks for both halves of the block and waits this long for each reply before looking at it
// (200 ms on the machine; tests shorten it).
void SetActiveWaveReplyWait(int milliseconds);
