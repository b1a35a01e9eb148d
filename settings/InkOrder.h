#pragma once
// The ink order page's rules: where its run-time channel and socket boxes go, what they list, and
// how the I3200 and 5113/5210 cartridge views map to the stored ink sequence (for each channel,
// the index 0 to 3 of the colour it prints among its box's four names).
#include <string>
#include <vector>

#include "platform/ui/UiControl.h"  // UiRect

namespace inkorder {

enum View : int { kPlainView = 0, kI3200View = 1, k5113View = 2 };

struct Cell {
    int id = 0;
    platform::ui::UiRect rect;
};

struct Layout {
    platform::ui::UiRect channelGroup;
    platform::ui::UiRect socketGroup;
    std::vector<Cell> channelCombos;  // ids 0 .. N-1
    std::vector<Cell> channelLabels;  // ids N .. 2N-1
    std::vector<Cell> socketCombos;   // ids 2N .. 2N+T-1
    std::vector<Cell> socketLabels;   // ids 2N+T .. 2N+2T-1
    platform::ui::UiRect note;        // the last channel row, when asked for
};

// Group boxes resized to share the client height by rows (two heads a row, eight sockets a
// row) and one cell per channel and per head. Sizes in pixels; scale is the screen's. With
// `noteRow` the channel group has one row more, below its boxes, for a line of text.
Layout ComputeLayout(int clientHeight, double scale, const platform::ui::UiRect& channelGroup,
                     const platform::ui::UiRect& socketGroup, int comboHeight, int modelHeads, int totalHeads,
                     int channelsPerHead, bool noteRow = false);

// The four names of channel i's box: the block of four the channel falls in, taken modulo the
// list's size so a list whose size is not a multiple of four still names every item.
std::vector<std::u16string> ChannelItems(const std::vector<std::u16string>& names, int channel);
// "H<head>" for four channels a head; for eight the channel's name, head and half.
std::u16string ChannelLabel(const std::vector<std::u16string>& names, int channel, int channelsPerHead);

// The stored value as a colour index: the field is a signed byte; anything outside 0..3 (a blank
// 255 reads as -1) stands for the channel's own place, i mod 4.
int StoredColour(double stored, int channel);

// The selection each channel box shows in a cartridge view.
std::vector<int> ComputeSlotOrder(const std::vector<int>& colours, View view);
// The ink sequence that the selections of a cartridge view stand for.
std::vector<int> SequenceFromSlots(const std::vector<int>& selections, View view);

}  // namespace inkorder
