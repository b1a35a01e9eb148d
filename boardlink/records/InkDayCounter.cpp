#include "boardlink/records/InkDayCounter.h"

#include "common/FileIO.h"
#include "common/Folders.h"
#include "common/Paths.h"
#include "platform/os/Clock.h"
#include "platform/os/ReplaceFile.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::string TempFolder()
{
    return GetSystemDrive() + "temp/";
}

uint64_t LoadLe64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

uint64_t LoadCount(const uint64_t& word)
{
    return std::atomic_ref<const uint64_t>(word).load(std::memory_order_relaxed);
}

void StoreCount(uint64_t& word, uint64_t value)
{
    std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

void StoreLe64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void CountsFromBytes(const uint8_t* p, uint64_t& boardId, uint64_t counts[4][3])
{
    boardId = LoadLe64(p);
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            counts[k][s] = LoadLe64(p + 8 + 8 * (3 * k + s));
}

// The day file's twelve counts; false when there is no file of exactly 104 bytes.
bool ReadDayCounts(const std::string& path, uint64_t& boardId, uint64_t counts[4][3])
{
    int32_t length = 0;
    const auto bytes = ReadBinaryFile(path, length);
    if (!bytes || length != int32_t(sizeof(InkDayRecord)))
        return false;
    CountsFromBytes(reinterpret_cast<const uint8_t*>(bytes.get()), boardId, counts);
    return true;
}

} // namespace

InkDayCounter::InkDayCounter()
    : m_folder(TempFolder()), m_day(uint32_t(platform::LocalNow().day)), m_boardId(0), m_carriedBig(0), m_carriedMiddle(0), m_carriedSmall(0)
{
    std::memset(&m_record, 0, sizeof(m_record));
    std::memset(&m_baseline, 0, sizeof(m_baseline));
    CreateFolder(m_folder, true);
}

std::string InkDayCounter::DayFilePath() const
{
    const platform::LocalTime now = platform::LocalNow();
    char name[32];
    std::snprintf(name, sizeof(name), "%.2d%.2d%.2d", now.year, now.month, now.day);
    return m_folder + name;
}

void InkDayCounter::Load(uint32_t boardId)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    m_boardId = boardId;
    m_day = uint32_t(platform::LocalNow().day);
    m_folder = TempFolder();
    m_dayFile = DayFilePath();
    int32_t length = 0;
    const auto bytes = ReadBinaryFile(m_dayFile, length);
    if (!bytes || length == 0) {
        ZeroRecord();
        return;
    }
    if (length != int32_t(sizeof(InkDayRecord)))
        return;
    uint64_t boardIdRead = 0;
    uint64_t counts[4][3];
    CountsFromBytes(reinterpret_cast<const uint8_t*>(bytes.get()), boardIdRead, counts);
    StoreCount(m_record.boardId, boardIdRead);
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            StoreCount(m_record.counts[k][s], counts[k][s]);
}

void InkDayCounter::ZeroRecord()
{
    StoreCount(m_record.boardId, 0);
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            StoreCount(m_record.counts[k][s], 0);
}

void InkDayCounter::AddDrops(int channel, const uint64_t drops[3])
{
    if (channel < 0 || channel >= 4)
        return;
    for (int s = 0; s < 3; ++s)
        if (drops[s] != 0)
            std::atomic_ref<uint64_t>(m_record.counts[channel][s]).fetch_add(drops[s], std::memory_order_relaxed);
}

uint64_t InkDayCounter::GetCount(int channel, int size) const
{
    if (channel < 0 || channel >= 4 || size < 0 || size >= 3)
        return 0;
    return LoadCount(m_record.counts[channel][size]);
}

bool InkDayCounter::CloseDayIfChanged()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const uint32_t today = uint32_t(platform::LocalNow().day);
    // The whole date counts: a clock stepped by a month lands on the same day of the month.
    const std::string todayFile = DayFilePath();
    if (m_dayFile.empty() ? today == m_day : todayFile == m_dayFile)
        return false;
    // The counts so far belong to the day that ended: its file gets them. They are taken out of
    // the record rather than zeroed, so drops the engine adds meanwhile count for the new day.
    uint64_t taken[4][3];
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            taken[k][s] = LoadCount(m_record.counts[k][s]);
    if (!m_dayFile.empty())
        WriteCounts(m_dayFile, taken);
    // The new day may have its record already (the clock was stepped back to it, or the program
    // ran on it before a restart with a wrong clock): the day's drops are added to it, never
    // written over it. Without one it starts from zero.
    m_folder = TempFolder();
    m_dayFile = DayFilePath();
    uint64_t fileBoardId = 0;
    uint64_t existing[4][3] = {};
    if (!ReadDayCounts(m_dayFile, fileBoardId, existing))
        std::memset(existing, 0, sizeof existing);
    // The job keeps what it counted since its baseline; the new baseline is where the day starts.
    uint64_t* carried[3] = {&m_carriedBig, &m_carriedMiddle, &m_carriedSmall};
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s) {
            *carried[s] += taken[k][s] - LoadCount(m_baseline.counts[k][s]);
            std::atomic_ref<uint64_t>(m_record.counts[k][s]).fetch_add(existing[k][s] - taken[k][s], std::memory_order_relaxed);
            StoreCount(m_baseline.counts[k][s], existing[k][s]);
        }
    m_day = today;
    return true;
}

void InkDayCounter::Save()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    CloseDayIfChanged();
    m_day = uint32_t(platform::LocalNow().day);
    m_folder = TempFolder();
    m_dayFile = DayFilePath();
    uint64_t counts[4][3];
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            counts[k][s] = LoadCount(m_record.counts[k][s]);
    WriteCounts(m_dayFile, counts);
}

void InkDayCounter::WriteCounts(const std::string& path, const uint64_t counts[4][3])
{
    StoreCount(m_record.boardId, m_boardId);
    uint8_t bytes[sizeof(InkDayRecord)];
    StoreLe64(bytes, m_boardId);
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            StoreLe64(bytes + 8 + 8 * (3 * k + s), counts[k][s]);
    // Never truncate the day file in place: a crash then would lose the day's counts.
    platform::ReplaceFileAtomically(path, bytes, sizeof(bytes));
}

uint64_t* InkDayCounter::StartBaseline()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    m_carriedBig = m_carriedMiddle = m_carriedSmall = 0;
    SaveBaseline();
    return &m_record.counts[0][0];
}

void InkDayCounter::SaveBaseline()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    StoreCount(m_baseline.boardId, LoadCount(m_record.boardId));
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            StoreCount(m_baseline.counts[k][s], LoadCount(m_record.counts[k][s]));
}

uint64_t InkDayCounter::SinceBaseline(int size) const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    uint64_t now = 0, base = 0;
    for (int k = 0; k < 4; ++k) {
        now += LoadCount(m_record.counts[k][size]);
        base += LoadCount(m_baseline.counts[k][size]);
    }
    const uint64_t carried = size == 0 ? m_carriedBig : size == 1 ? m_carriedMiddle : m_carriedSmall;
    return now - base + carried;
}

uint64_t InkDayCounter::GetBigDropsSinceBaseline() const { return SinceBaseline(0); }
uint64_t InkDayCounter::GetMiddleDropsSinceBaseline() const { return SinceBaseline(1); }
uint64_t InkDayCounter::GetSmallDropsSinceBaseline() const { return SinceBaseline(2); }
