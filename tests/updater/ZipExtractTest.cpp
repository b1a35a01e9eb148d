// Unpacking software packages into the staging folder.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <ctime>

#include "common/FileIO.h"
#include "platform/os/Files.h"
#include "tests/common/ScopedTimeZone.h"
#include "tests/updater/PackageFixture.h"
#include "updater/ZipExtract.h"

namespace {

class ZipExtractTest : public ProgramFolderTest {};

std::string Read(const std::string& path)
{
    std::string text;
    int32_t length = 0;
    auto bytes = ReadBinaryFile(path, length);
    if (bytes) text.assign(bytes.get(), static_cast<size_t>(length));
    return text;
}

TEST_F(ZipExtractTest, StagedTreeEqualsTheArchive)
{
    ScopedTimeZone zone("UTC-8");  // DOS times are local: 05:06:08 here is 21:06:08 UTC the day before
    ASSERT_TRUE(MakePackage("tree", Exe("p.sat")));
    ASSERT_TRUE(ExtractZipPackage(Exe("p.sat"), Exe("new")));

    const std::vector<std::string> expected{
        "bin/", "bin/tool", "block.bin", "dup.txt", "empty/", "empty/inner/", "old/", "old/dup.txt",
        "sub/", "sub/dir/", "sub/dir/file.bin", "文档/", "文档/说明.txt", "旧/", "旧/名.txt"};
    std::vector<std::string> got = Tree(Exe("new/"));
    std::vector<std::string> want = expected;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    EXPECT_EQ(Read(Exe("new/block.bin")), std::string(8192, '\x5a'));
    std::string ramp;
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 256; ++b) ramp += static_cast<char>(b);
    EXPECT_EQ(Read(Exe("new/sub/dir/file.bin")), ramp);
    EXPECT_EQ(Read(Exe("new/文档/说明.txt")), "说明");
    EXPECT_EQ(Read(Exe("new/旧/名.txt")), "gbk");
    EXPECT_EQ(Read(Exe("new/dup.txt")), "second");
    EXPECT_EQ(Read(Exe("new/old/dup.txt")), "first");

    struct stat info{};
    ASSERT_EQ(::stat(Exe("new/bin/tool").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat(Exe("new/block.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1614805568);  // 2021-03-03 21:06:08 UTC
}

// Each hostile package is refused and writes nothing outside the destination.
TEST_F(ZipExtractTest, HostilePackagesAreRefusedAndStayInside)
{
    const char* kinds[] = {"dotdot", "backslash-dotdot", "absolute", "drive", "climb", "long-name", "symlink",
                           "bad-crc", "size-lie"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        platform::RemoveTree(Exe("new"));
        ASSERT_TRUE(MakePackage(kind, Data("p.sat")));
        const std::vector<std::string> before = Tree(Exe(""));
        const std::vector<std::string> dataBefore = Tree(Data(""));
        EXPECT_FALSE(ExtractZipPackage(Data("p.sat"), Exe("new")));
        std::vector<std::string> after = Tree(Exe(""));
        std::erase_if(after, [](const std::string& p) { return p.rfind("new/", 0) == 0; });
        EXPECT_EQ(after, before);
        EXPECT_EQ(Tree(Data("")), dataBefore);
        EXPECT_FALSE(platform::IsFile("/abs"));
        struct stat info{};
        EXPECT_NE(::lstat(Exe("new/link").c_str(), &info), 0);
    }
}

TEST_F(ZipExtractTest, DamagedEntryLeavesNoFileBehind)
{
    ASSERT_TRUE(MakePackage("bad-crc", Data("p.sat")));
    EXPECT_FALSE(ExtractZipPackage(Data("p.sat"), Exe("new")));
    EXPECT_FALSE(platform::IsFile(Exe("new/good.txt")));
}

// Damaged data whose declared size is larger than the data: minizip stops where the data ends
// and skips its CRC check, so only the own count and CRC refuse it.
TEST_F(ZipExtractTest, EntryShorterThanDeclaredIsRefused)
{
    ASSERT_TRUE(MakePackage("size-lie", Data("p.sat")));
    EXPECT_FALSE(ExtractZipPackage(Data("p.sat"), Exe("new")));
    EXPECT_FALSE(platform::IsFile(Exe("new/good.txt")));
}

// A small disk (a tmpfs of 48 MiB): a package whose entries, alone or together, would leave less
// than the margin free is refused before it fills the disk.
TEST_F(ZipExtractTest, PackagesThatWouldFillTheDiskAreRefused)
{
    const std::string disk = Data("disk");
    ASSERT_TRUE(platform::MakeDir(disk));
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=48m") != 0) GTEST_SKIP() << "no tmpfs mount (not root)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    const struct {
        const char* kind;
        const char* mebibytes;
        bool fits;
    } cases[] = {
        {"zeros", "20", true},
        {"zeros", "40", false},      // one entry past the free space less the margin
        {"two-zeros", "20", false},  // each fits, both do not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.mebibytes);
        platform::RemoveTree(disk + "/new");
        ASSERT_TRUE(MakePackage(c.kind, Data("big.sat"), c.mebibytes));
        EXPECT_EQ(ExtractZipPackage(Data("big.sat"), disk + "/new"), c.fits);
        struct statvfs after{};
        ASSERT_EQ(::statvfs(disk.c_str(), &after), 0);
        if (!c.fits) {
            EXPECT_FALSE(platform::IsFile(disk + "/new/a.bin"));  // refused before writing
            EXPECT_GT(uint64_t(after.f_bavail) * after.f_frsize, 40ull << 20);
        }
    }
}

TEST_F(ZipExtractTest, NoArchiveIsAFailure)
{
    ASSERT_TRUE(WriteBinaryFile(Data("plain.sat"), "not a zip", 9));
    EXPECT_FALSE(ExtractZipPackage(Data("plain.sat"), Exe("new")));
    EXPECT_FALSE(ExtractZipPackage(Data("missing.sat"), Exe("new")));
}

}  // namespace
