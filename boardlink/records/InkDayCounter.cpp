#include "boardlink/records/InkDayCounter.h"

#include "common/FileIO.h"
#include "common/Folders.h"
#include "common/Paths.h"
#include "platform/os/Clock.h"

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

void StoreLe64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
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
    m_boardId = boardId;
    m_day = uint32_t(platform::LocalNow().day);
    m_folder = TempFolder();
    int32_t length = 0;
    const auto bytes = ReadBinaryFile(DayFilePath(), length);
    if (!bytes) {
        std::memset(&m_record, 0, sizeof(m_record));
        return;
    }
    if (length != int32_t(sizeof(InkDayRecord)))
        return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.get());
    m_record.boardId = LoadLe64(p);
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            m_record.counts[k][s] = LoadLe64(p + 8 + 8 * (3 * k + s));
}

void InkDayCounter::Save()
{
    const uint32_t today = uint32_t(platform::LocalNow().day);
    if (today != m_day) {
        m_carriedBig = GetBigDropsSinceBaseline();
        m_carriedMiddle = GetMiddleDropsSinceBaseline();
        m_carriedSmall = GetSmallDropsSinceBaseline();
        std::memset(&m_record, 0, sizeof(m_record));
        SaveBaseline();
    }
    m_day = today;
    m_record.boardId = m_boardId;
    m_folder = TempFolder();
    uint8_t bytes[sizeof(InkDayRecord)];
    StoreLe64(bytes, m_record.boardId);
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 3; ++s)
            StoreLe64(bytes + 8 + 8 * (3 * k + s), m_record.counts[k][s]);
    WriteBinaryFile(DayFilePath(), bytes, int32_t(sizeof(bytes)));
}

uint64_t* InkDayCounter::StartBaseline()
{
    m_carriedBig = m_carriedMiddle = m_carriedSmall = 0;
    SaveBaseline();
    return &m_record.counts[0][0];
}

void InkDayCounter::SaveBaseline()
{
    m_baseline = m_record;
}

uint64_t InkDayCounter::SinceBaseline(int size) const
{
    uint64_t now = 0, base = 0;
    for (int k = 0; k < 4; ++k) {
        now += m_record.counts[k][size];
        base += m_baseline.counts[k][size];
    }
    const uint64_t carried = size == 0 ? m_carriedBig : size == 1 ? m_carriedMiddle : m_carriedSmall;
    return now - base + carried;
}

uint64_t InkDayCounter::GetBigDropsSinceBaseline() const { return SinceBaseline(0); }
uint64_t InkDayCounter::GetMiddleDropsSinceBaseline() const { return SinceBaseline(1); }
uint64_t InkDayCounter::GetSmallDropsSinceBaseline() const { return SinceBaseline(2); }
