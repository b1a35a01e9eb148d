/*
 * File helpers are run on real files in a program folder, with Raw and PutRaw going through the
 * platform layer so that the exact bytes can be set and seen. Text functions turn line ends into
 * LF when reading and CR LF when writing, while binary functions leave bytes alone. A failed read
 * shows as null or empty, a failed write or copy as false.
 */
#include "common/FileIO.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ProgramFolderFixture.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"

namespace {

using FileIOTest = ProgramFolderTest;

std::string Raw(const std::string& path) {
  std::string s;
  platform::ReadFile(path, s);
  return s;
}

void PutRaw(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(platform::WriteFile(path, bytes.data(), bytes.size()));
}

TEST_F(FileIOTest, TextReadersReadLfAndCrLfFilesTheSame) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"lf", "1,2,,3\nname,值\n\nlast"},
      {"crlf", "1,2,,3\r\nname,值\r\n\r\nlast"},
      {"mixed", "1,2,,3\r\nname,值\n\r\nlast"},
  };
  // The empty field between two commas is kept, and a blank line gives a row without fields
  // instead of being skipped.
  const std::vector<std::vector<std::string>> rows{{"1", "2", "", "3"}, {"name", "值"}, {}, {"last"}};
  for (const auto& c : cases) {
    PutRaw(Exe(c.name), c.bytes);
    EXPECT_EQ(ReadTextFile(Exe(c.name)), "1,2,,3\nname,值\n\nlast") << c.name;
    EXPECT_EQ(ReadTemplateFile(Exe(c.name)), "1,2,,3\nname,值\n\nlast") << c.name;
    EXPECT_EQ(ReadDelimitedFile(Exe(c.name), ',', false), rows) << c.name;
    EXPECT_EQ(ReadDelimitedFile(Exe(c.name), ',', true), rows) << c.name;
  }
}

// A row takes at most 4999 characters, so the line of 5001 gives one row of 4999 and a second with
// "bb". The field after the last comma is dropped only because it is empty.
TEST_F(FileIOTest, ReadDelimitedFileDropsAnEmptyLastFieldAndSplitsOverlongLines) {
  PutRaw(Exe("d"), "1,2,\n" + std::string(4999, 'a') + "bb\n");
  auto rows = ReadDelimitedFile(Exe("d"), ',', false);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(rows[1], std::vector<std::string>{std::string(4999, 'a')});
  EXPECT_EQ(rows[2], std::vector<std::string>{"bb"});
  EXPECT_TRUE(ReadDelimitedFile(Exe("missing"), ',', false).empty());
}

TEST_F(FileIOTest, ReadTextFileRawReportsTheFileSizeAndZeroFills) {
  PutRaw(Exe("t"), "a\r\nb");
  int32_t length = -1;
  auto buf = ReadTextFileRaw(Exe("t"), &length);
  ASSERT_NE(buf, nullptr);
  // The length is the size on disk, 4, although dropping the CR leaves three characters. The rest
  // of the buffer is zero, so the text is still terminated.
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::memcmp(buf.get(), "a\nb\0\0", 5), 0);
  EXPECT_NE(ReadTextFileRaw(Exe("t")), nullptr);  // the length may be left out
  EXPECT_EQ(ReadTextFileRaw(Exe("missing"), &length), nullptr);
  PutRaw(Exe("empty"), "");
  EXPECT_EQ(ReadTextFileRaw(Exe("empty"), &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(FileIOTest, WholeAndBinaryReaders) {
  // The explicit count 3 is needed, as a string made from the literal alone would end at the zero
  // byte.
  PutRaw(Exe("three"), std::string("a\0c", 3));
  auto whole = ReadWholeFile(Exe("three"));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(std::memcmp(whole.get(), "a\0c\0", 4), 0);

  int32_t length = -1;
  auto bin = ReadBinaryFile(Exe("three"), length);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::memcmp(bin.get(), "a\0c", 3), 0);

  PutRaw(Exe("empty"), "");
  EXPECT_EQ(ReadWholeFile(Exe("empty")), nullptr);
  // Preset again, so that the 0 below must come from the call.
  length = -1;
  EXPECT_EQ(ReadBinaryFile(Exe("empty"), length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(ReadBinaryFile(Exe("missing"), length), nullptr);
  EXPECT_EQ(ReadTextFile(Exe("missing")), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadTemplateFile(Exe("missing")), "");
  // One line that names the file.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "打开模板文件成败: " + Exe("missing") + "\n");
}

TEST_F(FileIOTest, TextWritersWriteCrLfAndBinaryWritersKeepBytes) {
  WriteTextFile(Exe("t"), "a\nb", 3);
  EXPECT_EQ(Raw(Exe("t")), "a\r\nb");
  // Appended text is converted as well: three characters add five bytes.
  AppendToFile(Exe("t"), "\nc\n", 3);
  EXPECT_EQ(Raw(Exe("t")), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(ReadTextFile(Exe("t")), "a\nb\nc\n");
  WriteBinaryFile(Exe("b"), "a\nb", 3);
  EXPECT_EQ(Raw(Exe("b")), "a\nb");
  WriteBinaryFile(Exe("b"), "z", 1);
  EXPECT_EQ(Raw(Exe("b")), "z");
  EXPECT_FALSE(WriteBinaryFile(Exe("nofolder/b"), "z", 1));
}

TEST_F(FileIOTest, AppendToFileLockedAppendsWhileHoldingTheSection) {
  CriticalSection section;
  EXPECT_TRUE(AppendToFileLocked(Exe("log"), "one\n", &section));
  // With a null section the text is appended without locking.
  EXPECT_TRUE(AppendToFileLocked(Exe("log"), "two\n", nullptr));
  EXPECT_EQ(Raw(Exe("log")), "one\r\ntwo\r\n");
  EXPECT_TRUE(section.try_lock());  // released again
  // Balances the successful try_lock, so the section is not destroyed while held.
  section.Leave();
}

TEST_F(FileIOTest, ExistsAndLength) {
  PutRaw(Exe("f"), "12345");
  EXPECT_TRUE(FileExists(Exe("f")));
  EXPECT_TRUE(FileExistsW(platform::Utf8ToUtf16(Exe("f"))));
  // Exe() is the folder itself, and a folder does not count as a file.
  EXPECT_FALSE(FileExists(Exe()));
  EXPECT_FALSE(FileExists(Exe("missing")));
  EXPECT_EQ(GetFileLength(Exe("f")), 5);
  EXPECT_EQ(GetFileLength(platform::Utf8ToUtf16(Exe("f"))), 5);
  EXPECT_EQ(GetFileLength(Exe("missing")), 0);
}

TEST_F(FileIOTest, WriteFileLockedCreatesAndLeavesAZeroGap) {
  // Writing at offset 100 of a new file fills the bytes before it with zeros. The next write at
  // offset 0 replaces one byte and does not shorten the file, which stays at 104.
  EXPECT_TRUE(WriteFileLocked(Exe("rec"), 100, "abcd", 4));
  EXPECT_EQ(Raw(Exe("rec")), std::string(100, '\0') + "abcd");
  EXPECT_TRUE(WriteFileLocked(Exe("rec"), 0, "Z", 1));
  EXPECT_EQ(Raw(Exe("rec")).size(), 104u);
  EXPECT_EQ(Raw(Exe("rec"))[0], 'Z');
  EXPECT_FALSE(WriteFileLocked(Exe("nofolder/rec"), 0, "Z", 1));
}

TEST_F(FileIOTest, CopyFileBinary) {
  PutRaw(Exe("src"), std::string("\x01\x00\r\n", 4));
  EXPECT_TRUE(CopyFileBinary(Exe("src"), Exe("dst")));
  EXPECT_EQ(Raw(Exe("dst")), std::string("\x01\x00\r\n", 4));
  EXPECT_FALSE(CopyFileBinary(Exe("missing"), Exe("dst2")));
  // A missing source must not leave an empty target behind.
  EXPECT_FALSE(FileExists(Exe("dst2")));
}

}  // namespace
