/*
 * Moves the ink order and socket selections between the page's boxes and the EEPROM settings
 * message. The constructor first finds how many heads have fields, and those counts bound all
 * later loads and saves. Loading can itself write, since unusable values are replaced by 0 in the
 * message. Saving in a cartridge view needs the selections as they were shown, to tell edited
 * heads from untouched ones.
 */
#include "settings/InkOrderFields.h"

#include <algorithm>
#include <cmath>

#include "codec/Decode.h"
#include "shell/CMessageInfoBase.h"

namespace {
constexpr const char* kEeprom = CMessageInfoBase::kEepromMessage;
}

// Keeps a reference to base, which must outlive this object. Each head is probed by its last
// channel, so with 4 channels a head the fields tested are m_ink_sequence3, then 7, 11 and so on.
// Counting stops at the first gap, or at the machine's own number of heads.
InkOrderFields::InkOrderFields(CMessageInfoBase& base, int modelHeads, int totalHeads, int channelsPerHead)
    : base_(base),
      totalHeads_(totalHeads > 0 ? totalHeads : 0),
      channelsPerHead_(channelsPerHead > 0 ? channelsPerHead : 4) {
    // A box whose choice has no field to go to would be lost on OK: whole heads only.
    while (storedHeads_ < modelHeads && Defines(SequenceField((storedHeads_ + 1) * channelsPerHead_ - 1)))
        ++storedHeads_;
    while (socketHeads_ < totalHeads_ && Defines(SocketField(socketHeads_))) ++socketHeads_;
}

bool InkOrderFields::Defines(const std::string& field) const {
    Decode* codec = base_.GetCodec();
    _Message* message = base_.FindMessage(kEeprom);
    // With nothing to look in, each field counts as defined, so the constructor's loops run to the
    // machine's full head counts.
    if (codec == nullptr || message == nullptr) return true;
    return codec->getIndex(message, field) >= 0;
}

std::vector<int> InkOrderFields::LoadChannels(inkorder::View view) {
    const int n = ChannelCount();
    std::vector<int> colours(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const std::string field = SequenceField(i);
        const double stored = base_.GetEepromSetting(field, 1.0);
        if (view == inkorder::kPlainView) {
            // The fraction is dropped first, so 3.7 still counts as colour 3 while 4 is repaired.
            // A negative value passes this test and gets the channel's own place from
            // StoredColour.
            const double v = std::trunc(stored);
            if (v == 255 || v >= 4) {
                base_.SetParameterValue(field, 0, kEeprom);
                colours[size_t(i)] = 0;
                continue;
            }
        }
        colours[size_t(i)] = inkorder::StoredColour(stored, i);
    }
    // The slot views are built on four channels a head; with other head sizes the colours are
    // returned directly, and Save makes the same choice.
    if (view == inkorder::kPlainView || channelsPerHead_ != 4) return colours;
    return inkorder::ComputeSlotOrder(colours, view);
}

std::vector<int> InkOrderFields::LoadSockets() {
    std::vector<int> sockets(size_t(socketHeads_), 0);
    for (int j = 0; j < socketHeads_; ++j) {
        const std::string field = SocketField(j);
        const double v = std::trunc(base_.GetEepromSetting(field, 1.0));
        // The repair is written to the message right away, and the entry keeps its initial 0.
        if (v == 255) {
            base_.SetParameterValue(field, 0, kEeprom);
            continue;
        }
        // A socket the list does not hold is shown as none chosen, so an untouched OK keeps it.
        sockets[size_t(j)] = v >= 0 && v <= totalHeads_ ? int(v) : -1;
    }
    return sockets;
}

void InkOrderFields::Save(inkorder::View view, const std::vector<int>& channels, const std::vector<int>& sockets,
                          const std::vector<int>& shown) {
    const int n = ChannelCount();
    // Has to match the condition in LoadChannels, or slot selections would be stored as colours.
    if (view == inkorder::kPlainView || channelsPerHead_ != 4) {
        for (int i = 0; i < n && size_t(i) < channels.size(); ++i) {
            const int selected = channels[size_t(i)];
            // Skips boxes with no selection and those equal to the field, so an unchanged page
            // writes nothing here.
            if (selected >= 0 && double(selected) != base_.GetEepromSetting(SequenceField(i), 1.0))
                base_.SetParameterValue(SequenceField(i), selected, kEeprom);
        }
    } else if (channels.size() >= size_t(n)) {
        // Reached only with a selection for each stored channel; a shorter list leaves the ink
        // fields alone. Extra entries are cut off.
        const std::vector<int> sequence =
            inkorder::SequenceFromSlots(std::vector<int>(channels.begin(), channels.begin() + n), view);
        // A head left as shown keeps its fields: its slots stand for a stored order they may not
        // reproduce (two channels of one colour). A channel that neither its own box nor another
        // slot names keeps its stored colour.
        for (int i = 0; i < n; ++i) {
            // First channel of the head: channel 6 belongs to the block starting at 4.
            const size_t head = size_t(i / 4 * 4);
            // If shown does not cover this head, it counts as edited and is written.
            const bool untouched = shown.size() >= head + 4 &&
                                   std::equal(channels.begin() + long(head), channels.begin() + long(head) + 4,
                                              shown.begin() + long(head));
            if (!untouched && sequence[size_t(i)] >= 0)
                base_.SetParameterValue(SequenceField(i), sequence[size_t(i)], kEeprom);
        }
    }
    // A short list leaves the later sockets as they are, and a selection of -1 keeps an
    // out-of-range stored socket.
    for (int j = 0; j < socketHeads_ && size_t(j) < sockets.size(); ++j) {
        const int selected = sockets[size_t(j)];
        if (selected >= 0 && double(selected) != base_.GetEepromSetting(SocketField(j), 1.0))
            base_.SetParameterValue(SocketField(j), selected, kEeprom);
    }
}

std::vector<int> InkOrderFields::ResetSelections(int channels) {
    // A negative count gives an empty list.
    std::vector<int> selections(size_t(channels > 0 ? channels : 0));
    for (size_t i = 0; i < selections.size(); ++i) selections[i] = int(i % 4);
    return selections;
}
