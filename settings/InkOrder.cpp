/*
 * Holds the ink order page's pure calculations, with no controls or stored settings touched.
 * ComputeLayout divides the window height between the channel and socket groups and places their
 * cells. ComputeSlotOrder turns stored colours into what the boxes show in a cartridge view, and
 * SequenceFromSlots turns selections back; both go through SwapView, so the two directions must
 * change together.
 */
#include "settings/InkOrder.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/os/TextCodec.h"

using platform::ui::UiRect;

namespace inkorder {

namespace {

// Integer steps truncate as the page's pixel arithmetic does.
int Trunc(double x) { return static_cast<int>(x); }

// Each exchange undoes itself when repeated, so the same function serves both showing and reading
// back. The plain view leaves the slots alone.
void SwapView(int* slots, View view) {
    if (view == kI3200View) {
        std::swap(slots[2], slots[3]);
    } else if (view == k5113View) {
        std::swap(slots[0], slots[3]);
        std::swap(slots[1], slots[2]);
    }
}

}  // namespace

Layout ComputeLayout(int clientHeight, double scale, const UiRect& channelGroup, const UiRect& socketGroup,
                     int comboHeight, int modelHeads, int totalHeads, int channelsPerHead, bool noteRow) {
    Layout out;
    const int ch = channelsPerHead;
    const int n = modelHeads * ch;
    const int available = Trunc(clientHeight - 80 * scale);
    const int r1 = (modelHeads + 1) / 2 + (noteRow ? 1 : 0);
    const int r2 = (totalHeads + 7) / 8;
    // At least 1, because the heights below are divided by it even when there are no heads.
    const int rows = r1 + r2 > 0 ? r1 + r2 : 1;
    out.channelGroup = channelGroup;
    out.channelGroup.top = Trunc(36 * scale);
    // For 4 model heads, 8 heads in total, height 680 and scale 1: 600 pixels over 2 + 1 rows put
    // the channel group at 36 to 424 and the socket group at 429 to 641.
    out.channelGroup.bottom = out.channelGroup.top + available * r1 / rows - Trunc(12 * scale);
    out.socketGroup = socketGroup;
    out.socketGroup.top = Trunc(36 * scale) + out.channelGroup.Height() + Trunc(5 * scale);
    out.socketGroup.bottom = out.socketGroup.top + available * r2 / rows + Trunc(12 * scale);

    const int e = comboHeight;
    const UiRect& g1 = out.channelGroup;
    if (r1 > 0 && ch > 0) {
        const int h1 = g1.Height() / r1;
        const int w1 = (g1.Width() - 20) / (2 * ch);
        const int l1 = (g1.Width() - 50) / (2 * ch * 3);
        // Centres the block of rows: what is left after the row steps and one box height is split
        // between top and bottom.
        const int o1 = (g1.Height() - (r1 - 1) * h1 - e) / 2;
        for (int i = 0; i < n; ++i) {
            // A row holds two heads' channels: with 4 per head, channel 9 is column 1 of row 1.
            const int col = i % (2 * ch);
            const int row = i / (2 * ch);
            const int t = g1.top + o1 + row * h1;
            out.channelCombos.push_back({i, {col * w1 + l1, t, (col + 1) * w1, t + e}});
            out.channelLabels.push_back({n + i, {col * w1 + 5, t, col * w1 + l1, t + e}});
        }
        if (noteRow) {
            // r1 already counts the note's row, so the last row holds no channel boxes.
            const int t = g1.top + o1 + (r1 - 1) * h1;
            out.note = {5, t, 2 * ch * w1, t + e};
        }
    }
    const UiRect& g2 = out.socketGroup;
    if (r2 > 0) {
        const int h2 = g2.Height() / r2;
        const int w2 = (g2.Width() - 20) / 8;
        const int l2 = (g2.Width() - 50) / 24;
        const int o2 = (g2.Height() - (r2 - 1) * h2 - e) / 2;
        for (int j = 0; j < totalHeads; ++j) {
            const int col = j % 8;
            const int row = j / 8;
            const int t = g2.top + o2 + row * h2;
            // Socket ids continue after the 2n channel ids: 16 channels and 4 heads give boxes 32
            // to 35 and labels 36 to 39.
            out.socketCombos.push_back({2 * n + j, {col * w2 + l2, t, (col + 1) * w2, t + h2}});
            out.socketLabels.push_back({2 * n + totalHeads + j, {col * w2 + 5, t, col * w2 + l2, t + g2.Height()}});
        }
    }
    return out;
}

std::vector<std::u16string> ChannelItems(const std::vector<std::u16string>& names, int channel) {
    std::vector<std::u16string> items;
    if (names.empty() || channel < 0) return items;
    const size_t count = names.size();
    // With 6 names, channel 5 starts at 4 and lists items 4, 5, 0 and 1.
    const size_t base = (size_t(channel) % count) / 4 * 4;
    for (size_t k = 0; k < 4; ++k) items.push_back(names[(base + k) % count]);
    return items;
}

std::u16string ChannelLabel(const std::vector<std::u16string>& names, int channel, int channelsPerHead) {
    // channelsPerHead must not be 0, as it divides here.
    const int head = channel / channelsPerHead + 1;
    if (channelsPerHead == 4 || names.empty())
        return platform::Utf8ToUtf16("H" + std::to_string(head));
    // With 8 channels a head and 8 names, channel 13 gives names[5] followed by "22": second head,
    // second half.
    const int half = (channel % channelsPerHead) / 4 + 1;
    return names[size_t(channel) % names.size()] +
           platform::Utf8ToUtf16(std::to_string(head) + std::to_string(half));
}

int StoredColour(double stored, int channel) {
    // NaN and infinity are caught first, since casting them to an integer is undefined.
    if (!std::isfinite(stored)) return channel % 4;
    // Only the low byte counts: 258 reads as 2, while 255 reads as -1 and falls back, giving 2 for
    // channel 6.
    const int v = static_cast<int8_t>(static_cast<int64_t>(stored) & 0xFF);
    return v >= 0 && v <= 3 ? v : channel % 4;
}

std::vector<int> ComputeSlotOrder(const std::vector<int>& colours, View view) {
    std::vector<int> slots(colours.size() / 4 * 4, 0);
    // Colour c's slot is 3 - c, and it holds the channel number: colours {2, 0, 1, 3} give slots
    // {3, 0, 2, 1} before the swap. If two channels share a colour the later one takes the slot,
    // and the slot nobody claims stays 0.
    for (size_t i = 0; i < slots.size(); ++i) slots[4 * (i / 4) + 3 - size_t(colours[i] & 3)] = int(i % 4);
    for (size_t head = 0; head < slots.size(); head += 4) SwapView(&slots[head], view);
    return slots;
}

std::vector<int> SequenceFromSlots(const std::vector<int>& selections, View view) {
    std::vector<int> sequence(selections.size() / 4 * 4, 0);
    for (size_t head = 0; head < sequence.size(); head += 4) {
        int s[4] = {selections[head], selections[head + 1], selections[head + 2], selections[head + 3]};
        SwapView(s, view);
        // Starts from the boxes' own selections, so a channel no slot names keeps the one at its
        // position, possibly -1. Slots {3, 0, 2, 1} give {2, 0, 1, 3}, the inverse of
        // ComputeSlotOrder.
        int m[4] = {s[0], s[1], s[2], s[3]};
        // A later slot naming the same channel wins.
        for (int p : {2, 0, 1, 3})
            if (s[p] >= 0 && s[p] < 4) m[s[p]] = 3 - p;
        for (int k = 0; k < 4; ++k) sequence[head + size_t(k)] = m[k];
    }
    return sequence;
}

}  // namespace inkorder
