// The one JSON reader: every parser failure, including nesting that would exhaust the stack,
// comes back as false with a reason.
#include <gtest/gtest.h>

#include <string>

#include "common/JsonFile.h"

namespace {

// The rows cover accepted text, nesting on both sides of kJsonNestingLimit, and nesting so deep
// that a recursive parser without a limit could run out of stack. Truncated and empty text must
// fail too, so an empty file never passes for an empty object.
TEST(JsonFile, ParsesOrReportsWhyNot) {
    const struct {
        const char* label;
        std::string text;
        bool parses;
    } cases[] = {
        {"object with comment", "// c\n{\"a\": [1, 2]}", true},
        {"nesting at the limit", std::string(kJsonNestingLimit - 1, '[') + std::string(kJsonNestingLimit - 1, ']'), true},
        {"nesting past the limit", std::string(kJsonNestingLimit + 1, '[') + std::string(kJsonNestingLimit + 1, ']'), false},
        {"200000 arrays", std::string(200000, '['), false},
        {"200000 objects", std::string(200000, '{') , false},
        {"objects in values", [] { std::string s; for (int i = 0; i < 100000; ++i) s += "{\"a\":"; return s; }(), false},
        {"cut", "{\"a\": [1,", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The root starts as 42, not null, so the null check after a failure proves that
        // ParseJsonText cleared it.
        Json::Value root(42);
        std::string why;
        EXPECT_EQ(ParseJsonText(c.text, root, why), c.parses);
        if (c.parses) {
            EXPECT_TRUE(why.empty());
        } else {
            EXPECT_FALSE(why.empty());
            EXPECT_TRUE(root.isNull());
        }
    }
}

}  // namespace
