/*
 * Prepares the contents of combo boxes and cleans the job list. Text is split into items by Split
 * and put into a combo by Fill; the other item functions only build texts for their caller.
 * DropUnreadableJobs stands apart and works directly on the locked job list.
 */
#include "mainwindow/WindowSetup.h"

#include <cstdint>

#include "common/PrnHeader.h"
#include "common/ResString.h"
#include "mainwindow/joblist/JobHeaderReader.h"
#include "platform/os/TextCodec.h"

namespace {
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator, bool stopAtEmpty)
{
    std::vector<std::u16string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        std::u16string piece = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // For "a;;b" this stops with {"a"}; without the flag the result is {"a", "", "b"}. An
        // empty text likewise gives no piece or one empty piece.
        if (stopAtEmpty && piece.empty()) break;
        pieces.push_back(std::move(piece));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return pieces;
}

void Fill(platform::ui::UiCombo& combo, const std::vector<std::u16string>& items)
{
    combo.RemoveAll();
    for (const std::u16string& item : items) combo.AddItem(item);
    combo.SelectItem(0);
}
}  // namespace

std::vector<std::u16string> ChannelItems(const std::string& spText, bool english)
{
    std::vector<std::u16string> items = {u"YMCK", u"Y", u"M", u"C", u"K"};
    std::vector<std::u16string> spot = Split(platform::Utf8ToUtf16(spText), u'$', false);
    // Three or fewer pieces count as no spot list and are replaced by channels 5 to 8. Four names,
    // as in "A$B$C$D", are kept and make nine items in all.
    if (spot.size() <= 3) {
        spot.clear();
        for (int i = 5; i <= 8; ++i)
            spot.push_back(platform::Utf8ToUtf16((english ? "CH" : "通道") + std::to_string(i)));
    }
    items.insert(items.end(), spot.begin(), spot.end());
    return items;
}

std::u16string MacText(int value)
{
    // The unsigned cast turns negative values into huge ones, so -1 gives "Mac" just as 256 does.
    if (value == 18 || static_cast<uint32_t>(value) > 255) return u"Mac";
    return platform::Utf8ToUtf16(std::to_string(value));
}

void FillComboFromString(platform::ui::UiCombo& combo, const std::u16string& text)
{
    Fill(combo, Split(text, u';', false));
}

void FillComboFromText(platform::ui::UiCombo& combo, const std::u16string& text)
{
    Fill(combo, Split(text, u';', true));
}

std::vector<std::u16string> DirectionItems()
{
    std::vector<std::u16string> items;
    for (int id : {215, 214, 213}) items.push_back(platform::Utf8ToUtf16(LoadResStringAsString(id)));
    return items;
}

int DropUnreadableJobs(JobList& jobs)
{
    // Held for the whole pass, so the count and the indexes stay valid between reading a job and
    // removing it.
    std::lock_guard<CriticalSection> hold(jobs.Lock());
    int removed = 0;
    // The index advances only past a kept job; after a removal the next job is expected at the
    // same index. Null entries are removed too.
    for (int i = 0; i < jobs.GetCount();) {
        const TaskInfo* job = jobs.GetTask(i);
        PRN_HEADER header;
        // The deciphered header's tag counts, not the file's first word: enciphered headers start
        // with cipher text.
        if (job != nullptr && ReadJobHeader(job->file_path, header) && IsKnownPrnMagic(&header.magic)) {
            ++i;
            continue;
        }
        jobs.RemoveTask(i);
        ++removed;
    }
    return removed;
}
