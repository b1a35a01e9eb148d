/*
 * Checks that SplitLine and SplitFields cut text at a separator and stop at the first line feed or
 * zero byte.
 */
#include "common/Split.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

TEST(SplitLine, FieldsUpToTheLineEnd) {
  struct Case {
    std::string text;
    Fields fields;
  };
  // A separator closes a field, so "a,b," has two fields and "," one empty field. The explicit
  // length of 7 keeps the text after the embedded zero byte, which a plain literal would lose.
  const Case cases[] = {
      {"a,,b\nx", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {"", {}},
      {",", {""}},
      {",,", {"", ""}},
      {"1,2,,3", {"1", "2", "", "3"}},
      {"a,b\r\n", {"a", "b\r"}},  // the CR stays in the last field
      {std::string("a,b\0c,d", 7), {"a", "b"}},
      {"\nabc", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLine(c.text, ','), c.fields) << c.text;
    EXPECT_EQ(SplitFields(c.text, ','), c.fields) << c.text;
  }
}

TEST(SplitLine, OtherSeparators) {
  EXPECT_EQ(SplitLine("a*b*c", '*'), (Fields{"a", "b", "c"}));
  EXPECT_EQ(SplitLine("x$y$", '$'), (Fields{"x", "y"}));
  EXPECT_EQ(SplitLine("a,b", '*'), Fields{"a,b"});
}

}  // namespace
