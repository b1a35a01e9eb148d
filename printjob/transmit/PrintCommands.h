#pragma once
// The print instruction that announces a band, the start check and start print of a job, and the
// check of the board's "打印返回" against a band.
#include <functional>

class Cwinpcap;

// "发送指令失败!" / "Send command failed!" for a board (index, or -1 for none).
using CommandFailureNotice = std::function<void(const char* chinese, const char* english, int boardIndex)>;

// "打印指令" with type 2, checkn 1, BandIndex and FrameCount; other fields keep their values.
bool SendPrintInstruction(Cwinpcap* board, double bandIndex, double frameCount, const CommandFailureNotice& notice);
// "打印指令" with type 2 and checkn 2 at job start.
bool SendStartCheck(Cwinpcap* board, const CommandFailureNotice& notice);
// "开始打印" with type 1 and command 258 at job start; 100 ms after a good send, under the message lock.
bool SendStartPrint(Cwinpcap* board, const CommandFailureNotice& notice);

// A value that accepts any reply value of its field.
constexpr double kAnyReplyValue = 4294967295.0;
// True when the board's latest "打印返回" acknowledges the band index and frame count.
// `checkErrorMarkWord` runs first when neither value is "any".
bool CheckPrintReturn(Cwinpcap* board, double bandIndex, double frameCount,
                      const std::function<void(Cwinpcap*)>& checkErrorMarkWord);
