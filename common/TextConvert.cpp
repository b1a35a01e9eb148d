/*
 * Converts text between UTF-8, UTF-16 and GBK. UTF-8 and UTF-16 are converted by hand through code
 * points; GBK goes through iconv with UTF-8 on the other side, so wide text reaches GBK in two
 * steps. Bad input does not stop a conversion: a '?' is written and reading goes on behind it. The
 * one kept state is a pair of iconv descriptors per thread.
 */
#include "common/TextConvert.h"

#include <cerrno>
#include <iconv.h>

namespace {

// Length of the UTF-8 sequence starting at text[i] and its code point; 0 when broken.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative and pass for
    // ASCII.
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t n;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xe0) == 0xc0) {
        n = 2;
        cp = b0 & 0x1f;
    } else if ((b0 & 0xf0) == 0xe0) {
        n = 3;
        cp = b0 & 0x0f;
    } else if ((b0 & 0xf8) == 0xf0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xc0) != 0x80) return 0;
        // Each following byte adds six bits: E4 B8 AD gives 0x4, then 0x138, then 0x4E2D.
        cp = (cp << 6) | (b & 0x3f);
    }
    // Smallest code point allowed for each length. It refuses overlong forms such as C0 AF, which
    // would decode to 0x2F. Surrogates are refused too, as they are no characters of their own. cp
    // may already be changed when 0 is returned, so callers test the length first.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

// Expects a valid code point; ConvertWideToAnsi deals with lone surrogates before calling it.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// One iconv descriptor per thread and direction.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts the text; at a byte sequence it cannot take it writes '?' and skips skipLen(pos).
    template <typename SkipFn>
    std::string Run(std::string_view text, SkipFn skipLen) {
        std::string out;
        // When iconv does not offer the conversion, the result is empty.
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return out;
        // The descriptor is reused from call to call, so it is put back to its initial state
        // first.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buf[256];
        size_t pos = 0;
        while (pos < text.size()) {
            char* in = const_cast<char*>(text.data() + pos);
            size_t inLeft = text.size() - pos;
            char* o = buf;
            size_t outLeft = sizeof buf;
            const size_t r = iconv(m_cd, &in, &inLeft, &o, &outLeft);
            // Saved at once, because the append below may allocate and change errno.
            const int err = errno;
            out.append(buf, size_t(o - buf));
            // iconv has lowered inLeft by what it consumed, so pos now stands at the first byte
            // not converted.
            pos = text.size() - inLeft;
            if (r != size_t(-1)) break;
            // Only the output buffer was full; its content is already appended, so the loop goes
            // on with an empty one.
            if (err == E2BIG) continue;
            out += '?';  // EILSEQ or an incomplete sequence at the end
            // EINVAL means the text ends inside a character, so the whole rest is covered by the
            // one '?'.
            pos += err == EINVAL ? inLeft : skipLen(text, pos);
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

Iconv& ToGbk() {
    // A descriptor holds conversion state and must not be used by two threads at once. Each thread
    // opens its own at first use and closes it when it ends.
    thread_local Iconv cd("CP936", "UTF-8");
    return cd;
}

Iconv& FromGbk() {
    thread_local Iconv cd("UTF-8", "CP936");
    return cd;
}

size_t Utf8Skip(std::string_view text, size_t pos) {
    char32_t cp;
    const size_t n = DecodeUtf8(text, pos, cp);
    // A valid character that GBK lacks is skipped whole and costs one '?', not one per byte.
    // Broken input moves on by one byte, so the loop in Run always advances.
    return n == 0 ? 1 : n;
}

// A GBK lead byte takes its trail byte with it when there is one.
size_t GbkSkip(std::string_view text, size_t pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    return (b >= 0x81 && b <= 0xfe && pos + 1 < text.size()) ? 2 : 1;
}

}  // namespace

std::string ConvertWideToAnsi(const WString& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(text[i + 1]) - 0xdc00));
            ++i;
        } else if (c >= 0xd800 && c <= 0xdfff) {
            // A surrogate without its partner has no UTF-8 form.
            out += '?';
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

WString ConvertAnsiToWide(const std::string& text) {
    WString out;
    // Enough for the whole result, as UTF-16 never needs more units than UTF-8 has bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(text, i, cp);
        if (n == 0) {
            out += u'?';
            // Only one byte is passed over, so a cut-off E4 B8 at the end gives two '?'.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the code point into two halves of ten bits: 0x1F600 less 0x10000 is 0xF600,
            // giving D83D and DE00.
            out += char16_t(0xd800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff));
        } else {
            out += char16_t(cp);
        }
        i += n;
    }
    return out;
}

std::string WideToAnsi(const WString& text) { return ConvertWideToAnsi(text); }
void WideToAnsiAssign(const WString& text, std::string& out) { out = ConvertWideToAnsi(text); }
WString AnsiToWide(const std::string& text) { return ConvertAnsiToWide(text); }
void AnsiToWideAssign(const std::string& text, WString& out) { out = ConvertAnsiToWide(text); }

std::string Utf8ToGbk(std::string_view text) { return ToGbk().Run(text, Utf8Skip); }
std::string GbkToUtf8(std::string_view text) { return FromGbk().Run(text, GbkSkip); }
std::string WideToGbk(const WString& text) { return Utf8ToGbk(ConvertWideToAnsi(text)); }
WString GbkToWide(std::string_view text) { return ConvertAnsiToWide(GbkToUtf8(text)); }
