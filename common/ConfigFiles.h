#pragma once
// One-value configuration files beside the program. Every reader falls back to its default
// silently when the file is missing or its content is unusable.

#include <string>

// "board.txt": the number of controller boards in use (leading digits); 0 when missing.
int ReadBoardType();
bool IsBoardTypeAboveOne();

// "NetWorkTimeOut(s).txt": whole seconds, bounded to 5..60; 5 when missing or not a number.
int ReadNetworkTimeout();
// "GetPrintDataTimeOut(s).txt": whole seconds of the print-data time-out, 6 to 60; 6 without a number.
int ReadPrintDataTimeout();

// "rip_ip_config.txt": "<address>,<port>" of the RIP TCP server on its first line.
// Defaults "127.0.0.1" and 9100 (also for a file that holds only an address).
std::string ReadRipServerIp();
// A port of 0, no number or a number outside 1..65535 gives 9100.
int ReadRipServerPort();
