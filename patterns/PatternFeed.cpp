/*
 * Checks shared by the pattern starts: the feed before drawing, the canvas after it. Both log and
 * show a refusal themselves, so a caller only has to undo its own state and return.
 */
#include "patterns/PatternFeed.h"

#include <string>

#include "mainwindow/CQuenlo.h"

std::optional<uint16_t> CheckedPatternFeed(CQuenlo& window, int64_t feed, const char* what)
{
    // The test is made on the signed value, because a cast of -50 would give 65486.
    if (feed >= 0 && feed <= 0xFFFF) return uint16_t(feed);
    window.WriteLog(0, std::string(what) + ": feed " + std::to_string(feed) + " refused");
    window.ShowMessage("图案的走纸量无效 (" + std::to_string(feed) + " 行)，请检查重叠设置",
                       "The pattern's paper feed is invalid (" + std::to_string(feed) +
                           " rows); check the overlap settings",
                       -1, true);
    return std::nullopt;
}

int64_t WorkingOverlapSum(CQuenlo& window, int heads)
{
    CParamStore& store = window.Store();
    const int first = store.GetFirstHeadIndex();
    int64_t sum = 0;
    // The running sum is truncated after each addition, so two overlaps of 2.7 give 2 and then 4,
    // not 5.
    for (int h = 0; h < heads; ++h) sum = int64_t(double(sum) + store.GetOverlapT(first + h - 1));
    return sum;
}

bool CheckedPatternCanvas(CQuenlo& window, const char* what)
{
    if (window.Canvas().m_bitmap) return true;
    window.WriteLog(0, std::string(what) + ": pattern canvas refused");
    window.ShowMessage("测试图案尺寸超出范围,请检查测试宽度和喷头设置!",
                       "The test pattern is too large; check the test width and head settings!", -1, true);
    return false;
}
