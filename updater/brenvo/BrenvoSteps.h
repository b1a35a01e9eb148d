#pragma once
// The update tool's steps around the install.
#include <chrono>
#include <string>

inline constexpr const char kDefaultProgramName[] = "Zorvik";
inline constexpr size_t kProgramNameBuffer = 256;

enum class WaitResult { Ended, NoProcess, StillRunning };

// Waits until the process named in BRENVO_WAIT_PID has ended (a zombie counts as ended), at most
// `limit`. NoProcess when the variable is missing or not a process id.
WaitResult WaitForProgramEnd(std::chrono::milliseconds limit);

// The program to start again, from "exe_name.txt" in the folder: up to the first zero byte of at
// most 256 bytes. Missing, empty, 256 bytes or more, or a name that is not a plain file name:
// "Zorvik", with the reason in `why`.
std::string ReadProgramName(const std::string& programFolder, std::string& why);

// Starts the program without arguments in a session of its own; false with the reason.
bool StartProgramDetached(const std::string& path, std::string& why);
