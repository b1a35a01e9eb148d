/*
 * Fixes the edge cases of the small text helpers: splitting, replacing, number texts, column
 * widths and filling a combo box. Most tests run a table of inputs with their expected results and
 * print the input when one fails. The helpers that edit in place get a fresh copy or buffer for
 * each case. The combo box test uses a small fake control that counts how often its list is
 * cleared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "common/ComboFill.h"
#include "common/DisplayWidth.h"
#include "common/NumberText.h"
#include "common/TextReplace.h"
#include "common/TextSplit.h"

using Fields = std::vector<std::string>;

TEST(SplitText, TableOfCases) {
    const struct {
        std::string text;
        Fields fields;
    } cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {"", {}},
        {"a\nb", {"a\nb"}},  // LF is an ordinary character
        {"a,b\nc,d", {"a", "b\nc", "d"}},
        {",", {""}},
        {std::string("a,b\0c,d", 7), {"a", "b"}},  // stops at a zero byte
    };
    // A separator closes a field but does not open another, so "a,b," has two fields, "," has one
    // empty field and an empty text has none.
    for (const auto& c : cases) EXPECT_EQ(c.fields, SplitText(c.text, ',')) << c.text;
}

TEST(SplitCString, TokensTrimmedAndBlankTokenEnds) {
    using W = std::vector<CString>;
    EXPECT_EQ((W{u"a", u"b"}), SplitCString(u";a;;b", u";"));
    // Empty tokens between separators are passed over, but a token of blanks ends the split, so b
    // is lost here.
    EXPECT_EQ((W{u"a"}), SplitCString(u"a; ;b", u";"));
    EXPECT_EQ((W{u"one", u"two words"}), SplitCString(u"  one ;\ttwo words ;", u";"));
    // Each character of the second argument is a separator of its own.
    EXPECT_EQ((W{u"a", u"b", u"c"}), SplitCString(u"a,b;c", u",;"));
    EXPECT_EQ(W{}, SplitCString(u"", u";"));
    EXPECT_EQ(W{}, SplitCString(u";;;", u";"));
}

TEST(ReplaceAll, TableOfCases) {
    const struct {
        std::string text, search, replacement, expected;
    } cases[] = {
        {"aaaa", "aa", "a", "a"},                  // replacements are replaced again
        {"abc", "", "x", "abc"},                   // empty search: nothing
        {"abc", "b", "b", "abc"},                  // equal texts: nothing
        {"C:\\dir\\file", "\\", " ", "C: dir file"},
        {"abab", "ab", "xaby", "xabyxaby"},        // replacement holds the search text: once each
        {"aa", "a", "aa", "aaaa"},
        {"line\r\nnext\r\n", "\r\n", "", "linenext"},
        {"none", "x", "y", "none"},
    };
    // One pass would turn "aaaa" into "aa"; the expected "a" needs another pass over the result.
    // When the replacement holds the search text, repeating would never end, so "aa" has to stop
    // at "aaaa".
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(c.expected, text) << c.text << " / " << c.search;
    }
    WString wide = u"一\r\n二\r\n";
    ReplaceAllW(wide, u"\r\n", u"");
    EXPECT_EQ(u"一二", wide);
}

TEST(NumberText, TrimTrailingZeros) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.500", "2.5"}, {"2.000", "2.0"}, {"3.", "3"},       {"120", "120"},
        {"0.0", "0.0"},   {"10.10", "10.1"}, {"1.5e+100", "1.5e+100"}, {"2.500e-05", "2.5e-05"},
        {"-0.250", "-0.25"},
    };
    // One zero stays behind the point, so "2.000" gives "2.0", while a bare point goes. Without a
    // point nothing is cut, and the zeros of an exponent stay: "1.5e+100" is unchanged.
    for (const auto& [in, out] : cases) {
        char buf[32] = {};
        std::snprintf(buf, sizeof buf, "%s", in);
        TrimTrailingZeros(buf, int(sizeof buf));
        EXPECT_STREQ(out, buf) << in;
    }
}

TEST(NumberText, IntToRadixText) {
    const struct {
        int value, base;
        bool suffix;
        const char* text;
    } cases[] = {
        {5, 2, true, "101b"},  {255, 16, true, "FFh"}, {-1, 16, false, "FFFFFFFF"}, {0, 10, false, "0"},
        {0, 16, true, "0h"},   {8, 8, true, "10o"},    {35, 10, true, "35"},        {-1, 2, false, "11111111111111111111111111111111"},
        {-2147483647 - 1, 10, false, "2147483648"},
    };
    // Negative values show their 32-bit pattern without a sign, so -1 gives eight F digits and the
    // lowest int gives 2147483648. Base 10 gets no suffix letter even when one is asked for.
    for (const auto& c : cases) {
        char buf[40];
        // Filled with x so that a missing end zero shows up as a wrong text.
        std::memset(buf, 'x', sizeof buf);
        IntToRadixText(buf, c.value, c.base, c.suffix);
        EXPECT_STREQ(c.text, buf) << c.value << " base " << c.base;
    }
}

TEST(NumberText, FormsOfDoubles) {
    EXPECT_EQ(u"3.14", FormatDoubleW(3.14159, "%.02f"));
    EXPECT_EQ("0.5", DoubleToString(0.5));
    EXPECT_EQ("1e+20", DoubleToString(1e20));
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        double v = bad;
        ZeroIfNotFinite(v);
        EXPECT_EQ(0.0, v);
    }
    double fine = -2.5;
    ZeroIfNotFinite(fine);
    EXPECT_EQ(-2.5, fine);
}

TEST(DisplayWidth, WideCharsCountTwoColumns) {
    EXPECT_EQ(2, CountWideChars(u"喷头ab"));
    EXPECT_EQ(0, CountWideChars(u"é-x"));  // Latin-1 characters are narrow
    CString text = u"喷头";
    // The width is in columns: the two characters already fill 4 of 6, so two signs are added, not
    // four.
    PadWithDollar(text, 6);
    EXPECT_EQ(u"喷头$$", text);
    CString latin = u"ab";
    PadWithDollar(latin, 5);
    EXPECT_EQ(u"ab$$$", latin);
    CString longer = u"abcdef";
    PadWithDollar(longer, 3);
    EXPECT_EQ(u"abcdef", longer);
}

namespace {

// Has the combo box calls that the fill function needs. The reset counter tells a list left alone
// from one rebuilt with the same entries.
struct FakeCombo {
    std::vector<CString> items;
    int selection = -1;
    int resets = 0;
    int GetCount() const { return int(items.size()); }
    void GetLBText(int i, CString& out) const { out = items[size_t(i)]; }
    void ResetContent() {
        items.clear();
        selection = -1;
        ++resets;
    }
    int AddString(const CString& s) {
        items.push_back(s);
        return int(items.size()) - 1;
    }
    int SetCurSel(int i) { return selection = i; }
};

}  // namespace

TEST(FillComboFromList, SameListKeepsTheSelection) {
    FakeCombo combo;
    FillComboFromList(combo, u"pp;pvc;cloth");
    EXPECT_EQ((std::vector<CString>{u"pp", u"pvc", u"cloth"}), combo.items);
    EXPECT_EQ(0, combo.selection);
    combo.SetCurSel(2);  // the user picks cloth
    FillComboFromList(combo, u"pp;pvc;cloth");
    EXPECT_EQ(2, combo.selection);
    // Still one reset, from the first fill: the same list again must not touch the control, or the
    // user's choice would be lost.
    EXPECT_EQ(1, combo.resets);
    FillComboFromList(combo, u"pp;pvc");
    EXPECT_EQ((std::vector<CString>{u"pp", u"pvc"}), combo.items);
    EXPECT_EQ(0, combo.selection);
}
