/*
 * Turns template coordinates into pixels. MeasureDialogBaseUnits gets a font's base units, and the
 * two rectangle functions scale by them, horizontally over 4 and vertically over 8. All scaling
 * goes through MulDivRound, so it rounds alike everywhere.
 */
#include "platform/ui/DialogUnits.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gfx/Text.h"

namespace platform::ui {

int MulDivRound(int number, int numerator, int denominator) {
  if (denominator == 0) return 0;
  const int64_t product = static_cast<int64_t>(number) * numerator;
  // Half the divisor is added to the magnitude and the sign put back last: 7 x 6 / 4 gives (42 +
  // 2) / 4 = 11, and -7 gives -11. Widening before negating keeps the smallest int from
  // overflowing.
  const int64_t half = (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const int64_t magnitude = (product < 0 ? -product : product) + half;
  const int64_t quotient = magnitude / (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator);
  return static_cast<int>(negative ? -quotient : quotient);
}

// 8 points at 96 dpi give 768 / 72, rounded to 11.
int FontPointsToPixels(int points, int dpi) { return MulDivRound(points, dpi, 72); }

DialogBaseUnits MeasureDialogBaseUnits(const std::string& face, int pixelHeight, bool bold) {
  static std::mutex lock;
  static std::map<std::tuple<std::string, int, bool>, DialogBaseUnits> cache;
  const auto key = std::make_tuple(face, pixelHeight, bold);
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  // Measured without the lock; two threads may both measure a new font, and the later one just
  // stores its result again.
  const platform::gfx::Font font{face, pixelHeight, bold};
  const platform::gfx::TextSize letters =
      platform::gfx::MeasureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", font);
  // An extent of 338 gives 13 per letter pair, then (13 + 1) / 2 = 7.
  const DialogBaseUnits units{(letters.width / 26 + 1) / 2, letters.height};
  std::lock_guard<std::mutex> guard(lock);
  cache[key] = units;
  return units;
}

// With base.x 6, x 1 and width 1 give left 2 and right 2 + 2 = 4, whereas MapDialogRect turns a
// right edge of 2 into 3.
UiRect DialogUnitsToPixels(const DluRect& rect, DialogBaseUnits base) {
  const int left = MulDivRound(rect.x, base.x, 4);
  const int top = MulDivRound(rect.y, base.y, 8);
  return UiRect{left, top, left + MulDivRound(rect.width, base.x, 4), top + MulDivRound(rect.height, base.y, 8)};
}

UiRect MapDialogRect(const UiRect& rect, DialogBaseUnits base) {
  return UiRect{MulDivRound(rect.left, base.x, 4), MulDivRound(rect.top, base.y, 8), MulDivRound(rect.right, base.x, 4),
                MulDivRound(rect.bottom, base.y, 8)};
}

}  // namespace platform::ui
