#pragma once
// The ink order page's fields of "EEPROM设置": "m_ink_sequence<i>" per channel (the colour index
// 0 to 3 within the channel's four names) and "data_socket_map<j>" per head (0 no socket, k the
// data socket Sk). Loads what the channel and socket boxes show and saves their selections back,
// with the page's repairs; the boxes themselves are the page's. Only heads whose fields the
// settings message defines are read or written: the board memory holds the ink order and the
// socket of the first 32 heads, a larger machine's other heads print the standard order.
#include <string>
#include <vector>

#include "settings/InkOrder.h"

class CMessageInfoBase;

class InkOrderFields {
public:
    InkOrderFields(CMessageInfoBase& base, int modelHeads, int totalHeads, int channelsPerHead);

    // The channels and heads whose fields are stored: at most the machine's, fewer on a machine of
    // more heads than the board memory has fields for (all of them when no message is bound).
    int ChannelCount() const { return storedHeads_ * channelsPerHead_; }
    int StoredHeads() const { return storedHeads_; }
    int SocketCount() const { return socketHeads_; }

    // The selection of every channel box in the view. The plain view repairs a blank (255) or
    // impossible (4 or more) colour to 0; the cartridge views read them as the channel's place.
    std::vector<int> LoadChannels(inkorder::View view);
    // The selection of every socket box (0 "None", k "Sk", k up to the machine's total heads). A
    // blank 255 is repaired to 0; a socket beyond the list shows no selection and stays as stored.
    std::vector<int> LoadSockets();
    // Plain view: each channel whose selection differs from its field; cartridge views: every
    // channel of each four-channel head whose selections differ from those shown (every head
    // when shown is empty). Sockets whose selection differs. -1 (no selection) is never written.
    void Save(inkorder::View view, const std::vector<int>& channels, const std::vector<int>& sockets,
              const std::vector<int>& shown = {});

    // Reset's selections: channel i shows item i mod 4.
    static std::vector<int> ResetSelections(int channels);

    static std::string SequenceField(int channel) { return "m_ink_sequence" + std::to_string(channel); }
    static std::string SocketField(int head) { return "data_socket_map" + std::to_string(head); }

private:
    bool Defines(const std::string& field) const;

    CMessageInfoBase& base_;
    int totalHeads_;
    int channelsPerHead_;
    int storedHeads_ = 0;
    int socketHeads_ = 0;
};
