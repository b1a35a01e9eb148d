#pragma once
// A test with its own program folder (with Log/ for the day log) and data root, and the helpers
// the history suites share: raw file access and records that are easy to tell apart.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <string>

#include "history/PrintHistoryRecord.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"

// The folders live in memory when /dev/shm is there: every record write syncs the file, and a
// disk would make the thousands of writes here slow without testing anything more.
class HistoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string base = platform::IsDirectory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/zorvik-history-XXXXXX";
        const char* made = ::mkdtemp(tmpl.data());
        if (!made) {
            tmpl = "/tmp/zorvik-history-XXXXXX";
            made = ::mkdtemp(tmpl.data());
        }
        ASSERT_NE(made, nullptr);
        root_ = std::string(made) + "/";
        ASSERT_TRUE(platform::MakeDirs(root_ + "exe/Log"));
        ASSERT_TRUE(platform::MakeDir(root_ + "data"));
        platform::SetExeDirOverride(root_ + "exe");
        platform::SetDataRootOverride(root_ + "data");
    }
    void TearDown() override
    {
        platform::SetExeDirOverride("");
        platform::SetDataRootOverride("");
        platform::RemoveTree(root_);
    }

    // Program folder and data root, with a trailing '/'.
    std::string Exe(const std::string& name = "") const { return root_ + "exe/" + name; }
    std::string Data(const std::string& name = "") const { return root_ + "data/" + name; }
    std::string History(const std::string& name) const { return Data("temp/PrintHistory/" + name); }

    std::string Raw(const std::string& path) const
    {
        std::string bytes;
        platform::ReadFile(path, bytes);
        return bytes;
    }

    void PutRaw(const std::string& path, const std::string& bytes) const
    {
        ASSERT_TRUE(platform::MakeDirs(Data("temp/PrintHistory")));
        ASSERT_TRUE(platform::WriteFile(path, bytes.data(), bytes.size()));
    }

    // Everything written to the day logs so far.
    std::string DayLogs() const
    {
        std::vector<platform::DirEntry> entries;
        platform::ListDir(Exe("Log"), entries);
        std::string all;
        for (const auto& e : entries)
            all += Raw(Exe("Log/" + e.name));
        return all;
    }

private:
    std::string root_;
};

// A job's record as the print thread starts it; the pass count tells records apart.
inline PrintHistoryRecord JobRecord(const std::string& name, int passCount)
{
    PrintHistoryRecord r;
    r.StampTime();
    r.SetJobName(name);
    r.cancelMark = 'N';
    r.passCount = passCount;
    r.copiesTotal = 1.0;
    return r;
}

inline std::string Bytes(const PrintHistoryRecord& r)
{
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// "dddd-dd-dd dd:dd:dd" and a zero.
inline bool IsTimeText(const char (&field)[20])
{
    static const char kForm[] = "dddd-dd-dd dd:dd:dd";
    for (size_t i = 0; i < 19; ++i) {
        const bool digit = field[i] >= '0' && field[i] <= '9';
        if (kForm[i] == 'd' ? !digit : field[i] != kForm[i])
            return false;
    }
    return field[19] == '\0';
}
