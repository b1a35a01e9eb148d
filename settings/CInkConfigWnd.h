#pragma once
// Page 4 of the setup wizard, the ink order (dialog 154): which colour each channel of each head
// prints and which data socket each head is wired to. The channel and socket boxes are made when
// the page opens, from the head counts; four-channel heads can also be entered as the cartridges
// of an I3200 or a 5113/5210 head from left to right. OK writes the fields (InkOrderFields.h) and
// asks the main dialog to send them; "Check Nozzle" asks it to print the nozzle check. Boxes are
// made only for heads the board memory has fields for; a line below the channels names the heads
// beyond them, which print the standard order and cannot be set here.
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "settings/InkOrder.h"
#include "shell/CMessageInfoBase.h"

namespace platform::ui {
class ComboBoxControl;
}

class CInkConfigWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 154;
    enum : int { IDC_CHECK_NOZZLE = 4, IDC_RESET = 3, IDC_VIEW = 1000, IDC_CHANNEL_GROUP = 1276,
                 IDC_SOCKET_GROUP = 1277 };

    // The run-time boxes are numbered from here in the order channel boxes, channel labels, socket
    // boxes, socket labels, then the line on the heads without fields: counted from 0 they would
    // take the ids of OK (1), Reset (3) and "Check Nozzle" (4), and a click on such a box would
    // reach the button.
    static constexpr int kRunTimeIdBase = 2000;
    int ChannelComboId(int channel) const { return kRunTimeIdBase + channel; }
    int SocketComboId(int head) const { return kRunTimeIdBase + 2 * ChannelCount() + head; }
    int UnstoredHeadsNoteId() const { return kRunTimeIdBase + 2 * ChannelCount() + 2 * socketHeads_; }

    CInkConfigWnd(platform::ui::UiLoop& loop, int modelHeads, int totalHeads, Dialog* parent = nullptr);

    // The main window's ink names; set before the page is made.
    void SetColorNames(std::vector<std::u16string> names) { colourNames_ = std::move(names); }

    bool OnInitDialog() override;
    // The page stays open after OK.
    void OnOK() override;
    void OnReset();
    void OnCheckNozzle();
    void OnModeChanged();

    // The channel boxes: those of the heads whose ink order the board memory stores.
    int ChannelCount() const { return storedHeads_ * channelsPerHead_; }
    int ChannelsPerHead() const { return channelsPerHead_; }
    // Plain for the 8C1G type, whose heads have eight channels.
    inkorder::View CurrentView() const;

private:
    void CreateChannelControls();
    void ShowSelections(const std::vector<int>& selections);
    platform::ui::ComboBoxControl* Combo(int id) const;

    std::vector<std::u16string> colourNames_;
    // The channel selections as the page last showed them from the fields.
    std::vector<int> shownChannels_;
    int modelHeads_;
    int totalHeads_;
    int storedHeads_ = 0;
    int socketHeads_ = 0;
    int channelsPerHead_ = 4;
    bool eightChannel_ = false;
};
