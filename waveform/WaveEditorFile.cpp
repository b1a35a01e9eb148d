/*
 * Moves waveform tables between files, byte buffers or board tables and the editor's slots. Loads
 * of a whole set end in FillSlots, which splits every table into header, marker and segment words,
 * stores the first two, and only then decodes the segments slot by slot. Saving goes the other
 * way: SaveSlots tests the target, encodes the slots in parallel, and writes the file once the
 * encoded tables have passed their checks. Loads change the shared slot globals, while a save can
 * work on a copy instead.
 */
#include "waveform/WaveEditorFile.h"

#include <algorithm>
#include <thread>

namespace {

// Converts the split tables into slots 0.., stopping everything at the first failed check.
WaveLoad ConvertTables(const std::vector<EditorTableWords>& tables) {
    WaveLoad load;
    load.tables = int(tables.size());
    load.result = WaveLoadResult::Loaded;
    // The table count set above stays at the full number even when a check ends this loop early,
    // and the failing slot keeps the segments decoded before the bad one.
    for (size_t i = 0; i < tables.size(); ++i) {
        const WaveCheck check = DecodeWaveSegments(tables[i].segmentWords, g_waveSegments[i]);
        if (check != WaveCheck::Ok) {
            load.result = WaveLoadResult::CheckFailed;
            load.check = check;
            break;
        }
    }
    return load;
}

WaveLoad FillSlots(const std::vector<Waveform>& waves, int h) {
    ClearWaveSlots();
    EnsureWaveHeaders(h);
    std::vector<EditorTableWords> tables;
    const size_t count = std::min(waves.size(), size_t(kWaveSlots));
    for (size_t i = 0; i < count; ++i) {
        EditorTableWords t;
        t.header = g_waveHeaders[i];
        // One table that ends inside a segment rejects the whole set here, before any header or
        // marker is stored, so the slots stay cleared rather than half filled.
        if (!SplitTableWords(waves[i], h, t)) return WaveLoad{};
        tables.push_back(std::move(t));
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        if (h > 0) g_waveHeaders[i] = tables[i].header;
        g_waveMarkers[i] = tables[i].markers;
    }
    if (tables.empty()) return WaveLoad{};
    return ConvertTables(tables);
}

}  // namespace

WaveLoad LoadWaveformFile(const std::string& path, bool isWfm) {
    const int h = isWfm ? kWfmHeaderWords : 0;
    // Clearing comes before the read, so an unreadable file leaves empty slots and not the
    // previous waveform.
    ClearWaveSlots();
    EnsureWaveHeaders(h);
    bool readable = false;
    const std::vector<Waveform> waves = ReadWaveformFile(path, isWfm, &readable);
    if (!readable) {
        WaveLoad load;
        load.result = WaveLoadResult::Unreadable;
        return load;
    }
    return FillSlots(waves, h);
}

WaveLoad LoadWaveformBytes(std::vector<uint8_t> bytes, bool isWfm) {
    const int h = isWfm ? kWfmHeaderWords : 0;
    ClearWaveSlots();
    EnsureWaveHeaders(h);
    return FillSlots(bytes.empty() ? std::vector<Waveform>{} : ParseWaveformTables(std::move(bytes), isWfm), h);
}

WaveLoad LoadWaveformTables(const std::vector<Waveform>& tables) { return FillSlots(tables, kWfmHeaderWords); }

WaveLoad ImportWaveformTable(const Waveform& table, int slot) {
    if (slot < 0 || slot >= kWaveSlots) return WaveLoad{};
    g_waveMarkers[size_t(slot)].clear();
    EnsureWaveHeaders(kWfmHeaderWords);
    EditorTableWords t;
    t.header = g_waveHeaders[size_t(slot)];
    const bool whole = SplitTableWords(table, kWfmHeaderWords, t);
    g_waveHeaders[size_t(slot)] = t.header;
    g_waveMarkers[size_t(slot)] = t.markers;
    if (!whole) return WaveLoad{};
    // DecodeWaveSegments appends to its output, so the old segments have to go first.
    g_waveSegments[size_t(slot)].clear();
    WaveLoad load;
    load.tables = 1;
    load.result = WaveLoadResult::Loaded;
    load.check = DecodeWaveSegments(t.segmentWords, g_waveSegments[size_t(slot)]);
    if (load.check != WaveCheck::Ok) load.result = WaveLoadResult::CheckFailed;
    return load;
}

namespace {

// References let one save routine serve both the globals and a worker's copy; the current slot's
// digest lands in whichever set is passed.
struct SlotRefs {
    std::array<std::vector<WaveSegment>, kWaveSlots>& segments;
    std::array<std::set<double>, kWaveSlots>& markers;
    std::array<std::vector<int32_t>, kWaveSlots>& headers;
};

WaveSave SaveSlots(SlotRefs s, const std::string& path, bool isWfm, int tableCount, int currentSlot) {
    WaveSave save;
    // With no tables the writer only tests that the target can be written.
    save.status = SaveWaveformFile(path, {}, isWfm);
    if (save.status == WaveFileStatus::NotOpened || tableCount < 1) return save;
    const int h = isWfm ? kWfmHeaderWords : 0;
    // This is the one write to the slots during a save, and it must finish before the workers
    // start reading the headers.
    if (currentSlot >= 0 && currentSlot < kWaveSlots)
        ComputeWaveDigest(s.markers[size_t(currentSlot)], s.segments[size_t(currentSlot)],
                          s.headers[size_t(currentSlot)]);
    const size_t count = std::min(size_t(tableCount), size_t(kWaveSlots));
    // Both vectors get their full size up front, so each worker writes only its own element and
    // nothing is reallocated under it. The workers join at the end of the block below, before the
    // results are read.
    std::vector<Waveform> waves(count);
    std::vector<WaveCheck> checks(count, WaveCheck::Ok);
    {
        // The DAC look-ups of each table run in parallel; the slots are only read meanwhile.
        std::vector<std::jthread> workers;
        for (size_t i = 0; i < count; ++i)
            workers.emplace_back([&, i] {
                std::vector<int32_t> header = s.headers[i];
                // The worker changes its own copy of the header: 20 words for ".wfm", cut to none
                // for ".mif", in which case no digest is made.
                header.resize(size_t(h), 0);
                ComputeWaveDigest(s.markers[i], s.segments[i], header);
                checks[i] = SlotToWaveform(s.markers[i], s.segments[i], header, waves[i]);
            });
    }
    for (WaveCheck check : checks)
        if (check != WaveCheck::Ok) {
            // This status stands for any failed check; the actual reason is in `check`, taken from
            // the lowest failing slot.
            save.status = WaveFileStatus::TooManySegments;
            save.check = check;
            return save;
        }
    save.status = SaveWaveformFile(path, waves, isWfm);
    if (save.status == WaveFileStatus::TooManySegments) save.check = WaveCheck::TooManySegments;
    return save;
}

}  // namespace

WaveSave SaveWaveformSlots(const std::string& path, bool isWfm, int tableCount, int currentSlot) {
    return SaveSlots({g_waveSegments, g_waveMarkers, g_waveHeaders}, path, isWfm, tableCount, currentSlot);
}

WaveSave SaveWaveformSlots(WaveSlotSet& slotCopy, const std::string& path, bool isWfm, int tableCount, int currentSlot) {
    return SaveSlots({slotCopy.segments, slotCopy.markers, slotCopy.headers}, path, isWfm, tableCount, currentSlot);
}
