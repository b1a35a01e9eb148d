#pragma once
// Filling the editor's slots from waveform files and board tables, and writing the slots as a
// file. Both run on the UI thread (a save also on the upload worker while the UI is blocked).
#include <string>
#include <vector>

#include "common/Waveform.h"
#include "common/WaveformFile.h"
#include "waveform/WaveSegments.h"

enum class WaveLoadResult { Loaded, Unreadable, NoTables, CheckFailed };
struct WaveLoad {
    WaveLoadResult result = WaveLoadResult::NoTables;
    WaveCheck check = WaveCheck::Ok;  // the failed check of CheckFailed
    int tables = 0;                   // tables read (at most the 40 slots)
};

// Clears every slot's segments and markers and fills slot i from table i of the file. A table
// past the 40 slots is not read. A failed check stops the conversion; what came before stays.
WaveLoad LoadWaveformFile(const std::string& path, bool isWfm);

// The same on the bytes of a file.
WaveLoad LoadWaveformBytes(std::vector<uint8_t> bytes, bool isWfm);

// Fills slot k from table k of the board's list (".wfm" layout), as a file load does.
WaveLoad LoadWaveformTables(const std::vector<Waveform>& tables);

// Fills one slot from one table (".wfm" layout): its markers and header words, then segments.
WaveLoad ImportWaveformTable(const Waveform& table, int slot);

struct WaveSave {
    WaveFileStatus status = WaveFileStatus::NoTables;
    WaveCheck check = WaveCheck::Ok;  // why a table was refused
};
// Writes slots 0 .. tableCount-1 (at most 40) as one file in the layout of its kind, each with
// its digest. The current slot's digest is also kept in the slot. Nothing is written unless
// every table passes.
WaveSave SaveWaveformSlots(const std::string& path, bool isWfm, int tableCount, int currentSlot);
// The same from a copy of the slots (the upload worker); the digest goes into the copy.
WaveSave SaveWaveformSlots(WaveSlotSet& slotCopy, const std::string& path, bool isWfm, int tableCount, int currentSlot);
