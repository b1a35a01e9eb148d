#pragma once
// The pass processor as the band reader sees it: it takes the job's channel lines one by one and
// builds pass blocks from them.
#include <cstdint>

class PassSink {
public:
    virtual ~PassSink() = default;
    // Pass blocks waiting in the block queue; the reader holds back while there are any.
    virtual int BlockCount() = 0;
    // One assembled channel line of lineBytes bytes; the processor may change it in place.
    // Null lines are ignored.
    virtual void TakeLine(uint8_t* line, int lineBytes, uint32_t magic) = 0;
    // The input has ended: stopped drops what is left, otherwise the remaining passes are flushed.
    virtual void EndOfInput(bool stopped) = 0;
};
