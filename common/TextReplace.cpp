/*
 * Replaces text in place with one template for narrow and wide strings. After each replacement the
 * search resumes either behind the new text or a little before it, depending on whether the
 * replacement contains the search text.
 */
#include "common/TextReplace.h"

namespace {

template <typename Str>
void ReplaceAllImpl(Str& text, const Str& search, const Str& replacement) {
    if (search.empty() || search == replacement) return;
    // Searching inside such a replacement would find the same text forever, as with "a" -> "aa".
    const bool selfContaining = replacement.find(search) != Str::npos;
    size_t from = 0;
    while (true) {
        const size_t pos = text.find(search, from);
        if (pos == Str::npos) return;
        // Removing "ab" from "aabb" first leaves "ab", a match that starts before the old
        // position, which is why the search steps back.
        text.replace(pos, search.size(), replacement);
        // Nothing before pos matched, so a new match can start at most search.size() - 1 earlier.
        from = selfContaining ? pos + replacement.size() : (pos >= search.size() - 1 ? pos - (search.size() - 1) : 0);
    }
}

}  // namespace

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement) {
    ReplaceAllImpl(text, search, replacement);
}

void ReplaceAllW(WString& text, const WString& search, const WString& replacement) {
    ReplaceAllImpl(text, search, replacement);
}
