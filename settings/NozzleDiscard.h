#pragma once
// The discarded-nozzle flags of every head and their file "NozzleDis.json" beside the program:
// one JSON object, a member per nozzle row (Y1-1, Y1-2, ..., K<n>-2) holding 400 flags (1 =
// discarded). Members of rows this head count does not have are kept on save.
//
// Every instance reads and writes the file under one process-wide lock, and a save replaces the
// file by renaming a finished temporary file, so a reader never sees half a file.
#include <array>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int kNozzlesPerRow = 400;

// Colour ("Y", "M", "C", "K") -> 800 flags per head: nozzle j of row "-1", then of row "-2".
using NozzleDiscardTable = std::map<std::u16string, std::vector<int>>;

class NozzleDiscardFlags {
public:
    using Row = std::array<int, kNozzlesPerRow>;

    // Loads the file beside the program (a missing or broken file: all zero).
    explicit NozzleDiscardFlags(int headCount);
    NozzleDiscardFlags(int headCount, std::string path);
    // Waits for the save that is running or asked for.
    ~NozzleDiscardFlags();
    NozzleDiscardFlags(const NozzleDiscardFlags&) = delete;
    NozzleDiscardFlags& operator=(const NozzleDiscardFlags&) = delete;

    // Row names in list order: colour, then head, then "-1" before "-2".
    const std::vector<std::string>& RowNames() const { return rowNames_; }
    void Load();
    // A copy of the row's flags (all zero for an unknown name).
    Row GetRow(const std::string& row) const;
    // Flips nozzle n (1..400) of the row; false for an unknown row or nozzle.
    bool Toggle(const std::string& row, int nozzle);
    bool SelectAll(const std::string& row);
    // Clears every flag and leaves a 0-byte file.
    bool Empty();

    // Merges the rows into the file; false when it could not be written.
    bool SaveToJson();
    // Runs SaveToJson on the instance's worker; requests made while a save runs fold into one.
    void RequestSave();
    // Waits until no save is asked for or running.
    void WaitForSaves();
    int SavesDone() const;

    NozzleDiscardTable GetDiscardTable() const;

private:
    void Worker();
    Row* Find(const std::string& row);

    const int heads_;
    const std::string path_;
    std::vector<std::string> rowNames_;
    mutable std::recursive_mutex lock_;  // the flags
    std::map<std::string, Row> rows_;

    mutable std::mutex workLock_;
    std::condition_variable workCv_;
    bool pending_ = false, busy_ = false, stop_ = false;
    int savesDone_ = 0;
    std::thread worker_;
};
