#pragma once
// The hot folder: a PRN file that another program drops into a watched folder is printed once it
// is complete. The main window's timer looks for a file each tick and hands it to the hot-folder
// body on a thread of its own; the window starts the job.
#include <cstdint>
#include <string>

#include "boardlink/records/TaskInfo.h"

constexpr int kHotFolderWaitMs = 10000;      // before the file is looked at
constexpr int kHotFolderOffWaitMs = 60000;   // hot folder off: slows the timer's retries
constexpr int kHotFolderStartLogCode = 10649;

// "m_hot_print.txt" in the program folder holds the number 1.
bool IsHotPrintEnabled(const std::string& programFolder);

// The folder named by "hot_fold.txt" in the program folder (its whole text but a trailing line
// break); empty when the file is missing or empty.
std::string ReadHotFolder(const std::string& programFolder);

// The first file of the hot folder (sorted listing) whose name ends in ".prn" or ".prt"; empty
// when there is none or no folder is set. A file set aside as partial is passed over while its
// size stays as it was, so the files after it still print.
std::string FindHotFolderJob(const std::string& programFolder);

// The copies a hot-folder file name asks for: "name$Y$.prn" and "name$Y$X$.prn" (a value of 0 or
// less is 1). Only the file name counts, not its folder.
struct HotFolderCopies {
    int copiesY = 1;
    int copiesX = 1;
};
HotFolderCopies ParseHotFolderCopies(const std::string& path);

// What the hot-folder body needs of the main window.
class HotFolderServices {
public:
    virtual ~HotFolderServices() = default;
    // Waits; false when the program is ending.
    virtual bool Sleep(int ms) = 0;
    // The file's header in the own layout and the size of the header as stored (48 or 84).
    virtual bool ReadJobHeader(const std::string& path, PRN_HEADER& header, uint32_t& headerSize) = 0;
    // "m_printer_test.txt": a nozzle check before each hot-folder job.
    virtual bool IsPrinterTestEnabled() = 0;
    virtual void PrintNozzleCheck() = 0;
    virtual bool IsPatternPrinting() = 0;
    // Lists, queues and starts the job under the start-print lock; false (nothing changed) when
    // a job began meanwhile, so the timer finds the file again later.
    virtual bool StartHotFolderJob(const TaskInfo& job) = 0;
    virtual void WriteLog(int code, const std::string& text) = 0;
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;
};

constexpr int kHotFolderPartialLogCode = 10650;

enum class HotFolderOutcome { Disabled, Unreadable, Growing, Partial, Busy, Started, Stopping };

// The hot-folder body for one file: waits, checks the file is whole, builds its job record
// ("Hot fold print" / "热文件夹打印", hot_folder_job 1, the copies of its name) and starts it.
// A file that is not whole and did not change over the whole wait (a copy that broke off) is set
// aside as partial, with a log line and a message: until its size changes the hot folder passes
// over it instead of waiting on it for good.
HotFolderOutcome RunHotFolderPrint(const std::string& programFolder, const std::string& path,
                                   HotFolderServices& services);
