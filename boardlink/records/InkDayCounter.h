#pragma once
// The main window's daily ink counter: the drops fired today per channel and drop size, kept in a
// 104-byte day file in the folder temp of the data root (named by the date, "20251104"), and the
// counts since a baseline that the print job takes as the drops of one job. DailyInkUsage names
// the same object where its file operations are meant.
//
// Threads: the print engine's workers add drops (AddDrops) while the print-job thread saves and
// reads the counts since the baseline; every count is read and written as an atomic word, and
// load, save and the baseline are serialised among themselves.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#pragma pack(push, 1)
// The day file: every field unsigned 64-bit little-endian.
struct InkDayRecord {
    uint64_t boardId;
    uint64_t counts[4][3]; // channel Y, M, C, K; big, middle, small drops
};
#pragma pack(pop)
static_assert(sizeof(InkDayRecord) == 104, "the day file is 104 bytes");
static_assert(offsetof(InkDayRecord, counts) == 8);

class InkDayCounter {
public:
    // Zeroes everything and creates the folder temp when it is missing.
    InkDayCounter();

    // Today's file of exactly 104 bytes is loaded; a missing or empty one zeroes the record; one
    // of another size leaves the record as it was. Stores the board id and today's day.
    void Load(uint32_t boardId);
    // At a change of day since the last load or save (CloseDayIfChanged first), then writes the
    // board id and the record to today's file through a temporary file renamed over it, so a
    // crash during the save leaves the previous file whole; a failed write is not reported.
    void Save();
    // On a change of date since the last load or save (midnight, or the clock stepped either
    // way): writes the record to the file of the day that ended, adds the counts since the
    // baseline to the carried counts, and starts the new day's record and baseline from that
    // day's file when it has one (a day returned to keeps its drops), else from zero; drops added
    // meanwhile stay for the new day. The main window calls it every second, so the counts of
    // each day go to that day's file. True when the day changed.
    bool CloseDayIfChanged();

    // Adds big, middle and small drops to a channel (0..3: Y, M, C, K) of the day record.
    void AddDrops(int channel, const uint64_t drops[3]);
    // One count of the day record (channel 0..3, size 0 big, 1 middle, 2 small).
    uint64_t GetCount(int channel, int size) const;

    // Zeroes the carried counts, takes the baseline and returns the 12 channel counts of the day
    // record, where the print path adds its drops.
    uint64_t* StartBaseline();
    void SaveBaseline();

    // Sum over the four channels of current minus baseline, plus the carried count of that size.
    uint64_t GetBigDropsSinceBaseline() const;
    uint64_t GetMiddleDropsSinceBaseline() const;
    uint64_t GetSmallDropsSinceBaseline() const;

    // Full path of today's day file.
    std::string DayFilePath() const;

    // Aligned so every count is a naturally aligned word that can be accessed atomically.
    alignas(8) InkDayRecord m_record;
    alignas(8) InkDayRecord m_baseline;
    std::string m_folder; // with a trailing '/'
    std::string m_dayFile; // the file of the day last loaded or saved; empty before either
    uint32_t m_day;
    uint32_t m_boardId;
    uint64_t m_carriedBig;
    uint64_t m_carriedMiddle;
    uint64_t m_carriedSmall;

private:
    uint64_t SinceBaseline(int size) const;
    void ZeroRecord();
    void WriteCounts(const std::string& path, const uint64_t counts[4][3]);

    mutable std::recursive_mutex lock_; // load, save, baseline
};

using DailyInkUsage = InkDayCounter;
