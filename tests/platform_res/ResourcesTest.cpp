/*
 * Compares the registered resources with their source files on disk and with literal values.
 * FindResource gives the stored form, scrambled or plain, while LoadResource and LoadResourceText
 * give readable bytes; ReadDataFile supplies what those bytes should be. The tests share one
 * registry and leave it as they found it, since the single registration attempted is expected to
 * be refused.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/res/Resources.h"
#include "tests/BuildPaths.h"

using namespace platform::res;

namespace {

std::vector<uint8_t> ReadDataFile(const std::string& name) {
    std::ifstream in(std::string(ZORVIK_SOURCE_DIR) + "/tests/platform_res/data/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

bool ResUserSeesPlainText();

TEST(Resources, PlainFilesComeBackByteForByte) {
    const char* const files[] = {"plain.txt", "folder/a.txt", "folder/sub/b.txt"};
    for (const char* f : files) {
        auto loaded = LoadResource(f);
        ASSERT_TRUE(loaded) << f;
        EXPECT_EQ(ReadDataFile(f), *loaded) << f;
        auto stored = FindResource(f);
        EXPECT_FALSE(stored->scrambled);
    }
    EXPECT_TRUE(ResUserSeesPlainText());
}

TEST(Resources, ScrambledFilesAreStoredScrambledAndLoadPlain) {
    for (const char* f : {"scrambled.xml", "binary.bin"}) {
        const auto original = ReadDataFile(f);
        auto stored = FindResource(f);
        ASSERT_TRUE(stored) << f;
        EXPECT_TRUE(stored->scrambled);
        ASSERT_EQ(original.size(), stored->size);
        std::vector<uint8_t> raw(stored->bytes, stored->bytes + stored->size);
        EXPECT_NE(original, raw);
        // The key byte depends on the position, and the sum is cut to 8 bits: an original byte
        // 0xF0 with a key byte 0x20 would be stored as 0x10.
        for (size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(uint8_t(original[i] + ResourceKeyByte(i)), raw[i]);
        EXPECT_EQ(original, *LoadResource(f));
    }
}

TEST(Resources, AliasIdsShareTheData) {
    // Comparing pointers shows that an alias refers to the same stored bytes, not to an equal
    // copy.
    EXPECT_EQ(FindResource("scrambled.xml")->bytes, FindResource("901")->bytes);
    EXPECT_EQ(*LoadResourceText("plain.txt"), *LoadResourceText("902"));
    EXPECT_EQ("plain text\n", *LoadResourceText("902"));
}

TEST(Resources, EmptyMissingAndListing) {
    auto empty = FindResource("empty.bin");
    ASSERT_TRUE(empty);
    EXPECT_EQ(0u, empty->size);
    EXPECT_FALSE(FindResource("nothing.txt"));
    EXPECT_FALSE(LoadResource("plain"));
    EXPECT_EQ((std::vector<std::string>{"folder/a.txt", "folder/sub/b.txt"}), ListResources("folder/"));
    EXPECT_FALSE(RegisterResource("plain.txt", nullptr, 0, false));
    // The 11 bytes of "plain text\n" are still there, so a refused duplicate name leaves the first
    // entry untouched.
    EXPECT_EQ(11u, FindResource("plain.txt")->size);
}

TEST(Resources, ScrambleRoundTrip) {
    std::vector<uint8_t> bytes(40);
    // The values wrap from 255 to 0 at i = 6.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(250 + i);
    auto copy = bytes;
    ScrambleBytes(copy.data(), copy.size());
    EXPECT_NE(bytes, copy);
    UnscrambleBytes(copy.data(), copy.size());
    EXPECT_EQ(bytes, copy);
}
