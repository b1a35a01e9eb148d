#pragma once
// The main window's cleaning table with its procedure names and flags, read from and written to
// the settings image ("EEPROM设置", byte n = EEPROM address n), and ".cin" files, which carry a
// whole settings image.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boardlink/cleaning/CleanTable.h"

class CParamStore;
struct _Message;

class CleanConfig {
public:
    struct Hooks {
        // A byte of board 0's EEPROM; negative when it could not be read.
        std::function<int(int address)> readBoardByte;
        // A message box (text, caption, style) on the UI thread; IDYES (6), IDNO (7), ...
        std::function<int(const std::u16string&, const std::u16string&, uint32_t)> messageBox;
        // True while the board link is lost (imports and exports are ignored then).
        std::function<bool()> isLinkLost;
    };

    static constexpr uint32_t kRereadBoxStyle = 0x4 | 0x20 | 0x40000;  // Yes/No, question, topmost
    static constexpr int kIdYes = 6;

    // `settings` is board 0's "EEPROM设置"; its raw buffer is the image, guarded by its lock.
    CleanConfig(_Message* settings, Hooks hooks);

    // The procedure names for the model head count and group count of the store.
    void LoadCleanProcedureNames(CParamStore& store);
    // The procedure names for a head count and group count (Chinese list, English list).
    void LoadCleanProcedureNames(int heads, int groups);
    int GetCleanProcedureCount() const;
    const std::vector<std::string>& GetProcedureNames(bool english) const;

    // Rebuilds the table from the image, first fetching each byte from board 0 when asked.
    // Returns the seconds the read took.
    double ReadCleaningConfig(bool readFromBoard);
    bool IsReadFinished() const { return readFinished_.load(); }
    bool IsVerified() const { return verified_.load(); }

    CleanProcedureTable& GetTable() { return table_; }

    // Encodes a table into the image and keeps it as the table; the ranges are for the board.
    CleanTableWrite StoreTable(const CleanProcedureTable& table);

    // Replaces the image from byte 1100 on by the file's bytes and reads the table from the
    // image. False when refused (no ".cin" in the name, link lost, unreadable or short file).
    bool ImportCinFile(const std::string& path);
    // The open-file dialog, then ImportCinFile; false on Cancel.
    bool ImportCinFileWithDialog();
    // Writes the whole image; ".cin" is appended when the name lacks it.
    bool ExportCinFile(std::string path);
    // The save-file dialog with a time-stamped proposal, then ExportCinFile; false on Cancel.
    bool ExportCinFileWithDialog();

private:
    bool LinkLost() const { return hooks_.isLinkLost && hooks_.isLinkLost(); }

    _Message* settings_;
    Hooks hooks_;
    std::vector<std::vector<std::string>> names_;
    CleanProcedureTable table_;
    std::atomic<bool> readFinished_{false};
    std::atomic<bool> verified_{true};
};
