/*
 * Reads and prints single numbers with a decimal point, by switching only the calling thread to
 * the "C" locale around each strtod or snprintf call.
 */
#include "shell/MessageInfoNumbers.h"

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace shell {
namespace {

// Made on the first call and kept for the whole run, so callers share one handle and never free
// it.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// Switches the calling thread to the "C" locale for one call.
class ScopedCLocale {
 public:
  ScopedCLocale() : old_(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(old_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t old_;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

template <class T>
std::string Format(const char* format, T value) {
  ScopedCLocale c;
  char buffer[512];
  // snprintf returns the length the full text needs, not what it wrote, so a longer result is cut
  // to the 511 characters that fit.
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n < 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

}  // namespace

std::optional<double> ParseLeadingNumber(std::string_view text) {
  // strtod needs a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  ScopedCLocale c;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str()) return std::nullopt;
  return value;
}

std::optional<double> ParseWholeNumber(std::string_view text) {
  const std::string copy(text);
  ScopedCLocale c;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // An overflowing text such as "1e999" parses to infinity and is refused here.
  if (end == copy.c_str() || !std::isfinite(value)) return std::nullopt;
  while (*end != '\0' && IsBlank(*end)) ++end;
  if (*end != '\0') return std::nullopt;
  return value;
}

std::string FormatDouble(const char* format, double value) { return Format(format, value); }
std::string FormatInt(const char* format, int value) { return Format(format, value); }
std::string FormatUnsigned(const char* format, unsigned value) { return Format(format, value); }

}  // namespace shell
