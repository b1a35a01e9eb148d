#pragma once
// The machine around the program under test, set up as an installed machine has it: a program
// folder and data root of its own (temporary), simulated boards as boardsim processes, each in a
// network namespace of its own joined to this one by a veth pair (as scripts/run does), and the
// files beside the program that name them. Nothing of the program is touched: it finds all of
// this as it would on a machine. Needs root and iproute2.
#include <sys/types.h>

#include <string>
#include <vector>

namespace progtest {

struct RigOptions {
    int boards = 1;
    bool english = false;
    std::vector<std::string> boardArgs;  // more boardsim options of this group's machine
    std::string printerType;             // "printerdef.txt" (empty: PrinterType())
    int networkTimeout = 0;              // "NetWorkTimeOut(s).txt" in seconds (0: no file)
};

class ProgramRig {
public:
    // Why this machine cannot run the program tests; empty when it can.
    static std::string Unavailable();

    explicit ProgramRig(RigOptions options);
    ~ProgramRig();
    ProgramRig(const ProgramRig&) = delete;
    ProgramRig& operator=(const ProgramRig&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Removes the boards, their links and the folders (also done by the destructor).
    void TearDown();

    const RigOptions& Options() const { return options_; }
    const std::string& ExeDir() const { return exeDir_; }
    const std::string& DataDir() const { return dataDir_; }
    int RipPort() const { return ripPort_; }
    static const char* PrinterType();

    // A figure of board k's report ("passes", "fired_frames", "dots"); 0 before the first report.
    long BoardFigure(int board, const std::string& key) const;
    long TotalFigure(const std::string& key) const;
    // Board k's EEPROM bytes from..from+count-1 as its report holds them (the group's
    // --report-eeprom must cover them); -1 for a byte the report lacks.
    std::vector<int> BoardEeprom(int board, int from, int count) const;
    // Streams a made-up job (width x height pixels, 4 channels) to the RIP port with ripsend, as a
    // RIP would; false (with its output in `output`) when it could not be sent.
    bool SendJob(int width, int height, std::string& output) const;
    // Sends signal `number` to board k's boardsim (a fault its options tie to the signal).
    bool SignalBoard(int board, int number) const;
    // Board k's panel keys, pressed from now on as the script says ("left@0+1.5": the left key
    // held from now for 1.5 s; boardsim's key script).
    bool PressPanelKeys(int board, const std::string& script) const;
    // Lines of the program's day logs (its "Log" folder) that contain `text`.
    int DayLogLines(const std::string& text) const;
    // The display lines board k's panel was sent, each change in order ("0x80: 暂停").
    std::vector<std::string> PanelLines(int board) const;
    // Copies the program's day logs and the boards' output into `folder` (for a failed run: the
    // folders go with TearDown). False when nothing could be copied.
    bool KeepLogs(const std::string& folder) const;

private:
    bool Run(const std::vector<std::string>& argv);
    void StartBoard(int k);
    void RemoveStale();

    RigOptions options_;
    std::string error_;
    std::string root_, exeDir_, dataDir_;
    std::string tag_;
    int ripPort_ = 0;
    std::vector<std::string> namespaces_, pcEnds_;
    std::vector<pid_t> boards_;
    bool tornDown_ = false;
};

}  // namespace progtest
