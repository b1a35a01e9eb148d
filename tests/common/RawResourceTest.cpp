/*
 * Checks loading of embedded resources by number and by path, with and without unscrambling. Test
 * resources are put into the process-wide registry once, and every test calls the registration
 * first so that it can run alone or in any order. A number is looked up under its decimal text, so
 * 9219 finds the resource registered as "9219".
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/RawResource.h"
#include "platform/res/Resources.h"

namespace {

const char kPlain[] = "<config>scrambled on disk</config>";

// Registers the test resources once, as the generated code of zorvik_resources does.
void RegisterTestResources() {
    // The initialiser of a function-local static runs once, so later calls do not register the
    // same names again.
    static const bool done = [] {
        // The size leaves out the terminating zero of the literal. The buffer is static so that
        // its bytes stay valid after this function returns.
        static std::vector<uint8_t> scrambled(kPlain, kPlain + sizeof kPlain - 1);
        platform::res::ScrambleBytes(scrambled.data(), scrambled.size());
        platform::res::RegisterResource("test/raw.xml", scrambled.data(), scrambled.size(), true);
        platform::res::RegisterResource("9219", scrambled.data(), scrambled.size(), true);
        static const uint8_t plain[] = {1, 2, 3};
        platform::res::RegisterResource("9222", plain, sizeof plain, false);
        // A registered resource of size zero, for the case that is found but empty.
        platform::res::RegisterResource("9223", plain, 0, false);
        return true;
    }();
    (void)done;
}

}  // namespace

TEST(LoadRawResource, UnscramblesOnRequest) {
    RegisterTestResources();
    int length = -1;
    auto bytes = LoadRawResource(9219, length, true);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(int(sizeof kPlain - 1), length);
    EXPECT_EQ(0, std::memcmp(kPlain, bytes.get(), size_t(length)));

    auto byPath = LoadRawResource("test/raw.xml", length, true);
    ASSERT_TRUE(byPath);
    EXPECT_EQ(0, std::memcmp(kPlain, byPath.get(), size_t(length)));
}

TEST(LoadRawResource, WithoutUnscrambleBytesComeAsStored) {
    RegisterTestResources();
    int length = 0;
    auto raw = LoadRawResource(9219, length, false);
    ASSERT_TRUE(raw);
    const auto stored = platform::res::FindResource("9219");
    EXPECT_EQ(0, std::memcmp(stored->bytes, raw.get(), stored->size));
    // Guards against a scrambler that changes nothing, with which the other checks would still
    // pass.
    EXPECT_NE(0, std::memcmp(kPlain, raw.get(), stored->size));

    auto plain = LoadRawResource(9222, length, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(3, length);
    EXPECT_EQ(2, plain[1]);
}

TEST(LoadRawResource, MissingOrEmptyGivesNullAndKeepsLength) {
    RegisterTestResources();
    // An arbitrary start value shows that a failed load does not write the length, so callers must
    // test the pointer, not the length.
    int length = 77;
    EXPECT_FALSE(LoadRawResource(4242, length, true));
    EXPECT_EQ(77, length);
    EXPECT_FALSE(LoadRawResource(9223, length, false));
    EXPECT_EQ(77, length);
}
