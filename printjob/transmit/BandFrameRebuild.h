#pragma once
// Band frames written again for one board: the headers, capture time stamps and checksums of a
// band that is being resent, and the frames of the added pass that are built rather than taken
// from the pass block. They need the frame layout of the print data engine, so they live here
// rather than in the board link.
#include <cstdint>

class Cwinpcap;

// Capture time step of a board's frames: 7 us with 8 heads, else 15.
uint32_t BandFrameStep(int32_t heads);
// Rewrites header, time stamp (from 0) and checksum of the first frameCount records with the band
// index; the data stays. Nothing changes when the board has been silent for over 1.5 s.
bool RebuildBandFrames(Cwinpcap& link, uint8_t* frameBase, int32_t startFrame, int32_t bandIndex,
                       int32_t frameCount, int32_t heads);
// Builds frameCount blank (zero data) frames of the band and sends them from startFrame on.
bool SendBandFramesRebuilt(Cwinpcap& link, const uint8_t* frameBase, int32_t startFrame, int32_t bandIndex,
                           int32_t frameCount, int32_t heads);
