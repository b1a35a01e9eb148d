/*
 * Builds the ink order page at run time, fills its boxes from the stored fields and hands the
 * picks back for saving. CreateChannelControls has to run first, because it sets the head and
 * channel counts that ChannelCount and the id helpers are computed from. Fields are read and
 * written through short-lived InkOrderFields objects made from the same counts. Each load of the
 * channels goes through ShowSelections, which also keeps a copy in shownChannels_, and OnOK passes
 * that copy to Save beside the current picks. Reset takes the same way out through OnOK.
 */
#include "settings/CInkConfigWnd.h"

#include <algorithm>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DpiScale.h"
#include "settings/CenterControlBetween.h"
#include "settings/InkOrderFields.h"
#include "settings/PageControls.h"
#include "shell/RequestNumbers.h"

using namespace platform::ui;

namespace {

// Wider, the control skin would paint the line as a banner.
constexpr int kWidestPlainStatic = 760;

// A drop-down list without a text field, so a selection is either a list position or -1 for none.
ControlTemplate RunTimeCombo(int id) {
    ControlTemplate combo;
    combo.id = id;
    combo.kind = ControlKind::ComboBox;
    combo.style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    return combo;
}

ControlTemplate RunTimeLabel(int id, std::u16string text) {
    ControlTemplate label;
    label.id = id;
    label.kind = ControlKind::Static;
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
    label.text = std::move(text);
    return label;
}

// Both ends are counted from 1 and included: (5, 8) gives "H5-H8" and (5, 5) gives "H5". The
// caller makes sure that first is not above last.
std::string HeadRange(int first, int last) {
    return first == last ? "H" + std::to_string(first) : "H" + std::to_string(first) + "-H" + std::to_string(last);
}

// Names the heads the board memory keeps no ink order (or no socket) for. One short line: the
// control skin paints a static as wide as a banner (800 pixels) as a title.
std::u16string UnstoredHeadsNote(bool english, int storedHeads, int socketHeads, int modelHeads, int totalHeads) {
    // An empty range means that no head is missing. With 4 stored heads of 8 this gives "H5-H8".
    const std::string ink = storedHeads < modelHeads ? HeadRange(storedHeads + 1, modelHeads) : "";
    const std::string sockets = socketHeads < totalHeads ? HeadRange(socketHeads + 1, totalHeads) : "";
    std::string text;
    // Equal ranges share one phrase to keep the line short.
    if (!ink.empty() && ink == sockets)
        text = ink + (english ? ": ink order and socket not stored on the board (standard order)"
                              : ": 墨序和数据口不保存在板卡(按标准墨序打印)");
    else if (!ink.empty())
        text = ink + (english ? ": ink order not stored on the board (standard order)" : ": 墨序不保存在板卡(按标准墨序打印)");
    // Differing ranges are joined: 4 stored heads of 6 and 4 sockets of 8 name H5-H6 for the ink
    // order, then H5-H8 for the sockets. If only sockets are missing, the separator is left out.
    if (!sockets.empty() && ink != sockets)
        text += (text.empty() ? "" : "; ") +
                (english ? "sockets of " + sockets + " not stored on the board" : sockets + " 数据口不保存在板卡");
    return platform::Utf8ToUtf16(text);
}

}  // namespace

// Negative head counts become 0 before anything is derived from them.
CInkConfigWnd::CInkConfigWnd(UiLoop& loop, int modelHeads, int totalHeads, Dialog* parent)
    : Dialog(loop, kTemplateId, parent),
      modelHeads_(modelHeads > 0 ? modelHeads : 0),
      totalHeads_(totalHeads > 0 ? totalHeads : 0) {
    AddMessageMap({
        ON_BN_CLICKED(IDC_RESET, [this] { OnReset(); }),
        ON_BN_CLICKED(IDC_CHECK_NOZZLE, [this] { OnCheckNozzle(); }),
        ON_CBN_SELCHANGE(IDC_VIEW, [this] { OnModeChanged(); }),
    });
}

ComboBoxControl* CInkConfigWnd::Combo(int id) const { return GetDlgItemAs<ComboBoxControl>(id); }

// The list position is cast straight to a View, so the three entries filled in by OnInitDialog
// must stay in the order of the enum's values. No selection (-1) and a missing list both count as
// the plain view.
inkorder::View CInkConfigWnd::CurrentView() const {
    if (eightChannel_) return inkorder::kPlainView;
    const ComboBoxControl* view = Combo(IDC_VIEW);
    const int selected = view != nullptr ? view->GetCurSel() : 0;
    return selected == inkorder::kI3200View || selected == inkorder::k5113View ? inkorder::View(selected)
                                                                               : inkorder::kPlainView;
}

// The order matters: channelsPerHead_ is needed to build InkOrderFields, which then gives
// storedHeads_ and socketHeads_, and the layout and all run-time ids rest on these three.
void CInkConfigWnd::CreateChannelControls() {
    eightChannel_ = GetPrinterTypeEntry().find("8C1G") != std::string::npos;
    channelsPerHead_ = eightChannel_ ? 8 : 4;
    if (eightChannel_)
        if (DialogControl* view = GetDlgItem(IDC_VIEW)) view->ShowWindow(SW_HIDE);
    InkOrderFields fields(*this, modelHeads_, totalHeads_, channelsPerHead_);
    storedHeads_ = fields.StoredHeads();
    socketHeads_ = fields.SocketCount();
    const bool unstored = storedHeads_ < modelHeads_ || socketHeads_ < totalHeads_;
    DialogControl* channelGroup = GetDlgItem(IDC_CHANNEL_GROUP);
    DialogControl* socketGroup = GetDlgItem(IDC_SOCKET_GROUP);
    // The counts are already set here, so ChannelCount stays usable even if a group is missing and
    // no boxes are made.
    if (channelGroup == nullptr || socketGroup == nullptr) return;
    // The closed height of a drop-down list: its selection field, one line of the page's font.
    const int comboHeight = GetFontPixelHeight() + 10;
    const inkorder::Layout layout =
        inkorder::ComputeLayout(GetClientRect().Height(), GetDpiScale(), channelGroup->GetRect(),
                                socketGroup->GetRect(), comboHeight, storedHeads_, socketHeads_, channelsPerHead_,
                                unstored);
    channelGroup->MoveWindow(layout.channelGroup);
    socketGroup->MoveWindow(layout.socketGroup);

    // The lists of boxes and labels run in parallel, so one index serves both. The layout counts
    // its ids from 0; kRunTimeIdBase moves them clear of the template's buttons.
    for (size_t i = 0; i < layout.channelCombos.size(); ++i) {
        const int channel = int(i);
        auto* combo = dynamic_cast<ComboBoxControl*>(
            CreateDlgItem(RunTimeCombo(kRunTimeIdBase + layout.channelCombos[i].id), layout.channelCombos[i].rect));
        if (combo != nullptr)
            for (const std::u16string& name : inkorder::ChannelItems(colourNames_, channel)) combo->AddString(name);
        CreateDlgItem(RunTimeLabel(kRunTimeIdBase + layout.channelLabels[i].id,
                                   inkorder::ChannelLabel(colourNames_, channel, channelsPerHead_)),
                      layout.channelLabels[i].rect);
    }
    const bool english = settings::IsEnglish(*this);
    for (size_t j = 0; j < layout.socketCombos.size(); ++j) {
        auto* combo = dynamic_cast<ComboBoxControl*>(
            CreateDlgItem(RunTimeCombo(kRunTimeIdBase + layout.socketCombos[j].id), layout.socketCombos[j].rect));
        if (combo != nullptr) {
            // "None" takes position 0, which makes each position equal to its socket number: S3 is
            // position 3. LoadSockets and OnOK can therefore pass selections as socket numbers
            // without converting them.
            combo->AddString(english ? u"None" : u"不用");
            // Every socket up to totalHeads_ is offered, even when fewer heads have a box.
            for (int k = 1; k <= totalHeads_; ++k) combo->AddString(platform::Utf8ToUtf16("S" + std::to_string(k)));
        }
        CreateDlgItem(RunTimeLabel(kRunTimeIdBase + layout.socketLabels[j].id, platform::Utf8ToUtf16("H" + std::to_string(j + 1))),
                      layout.socketLabels[j].rect);
    }
    if (unstored) {
        UiRect note = layout.note;
        // A note starting at 20 ends at 780 at the latest, which keeps it below the width the skin
        // paints as a banner.
        note.right = std::min(note.right, note.left + kWidestPlainStatic);
        CreateDlgItem(RunTimeLabel(UnstoredHeadsNoteId(), UnstoredHeadsNote(english, storedHeads_, socketHeads_,
                                                                            modelHeads_, totalHeads_)),
                      note);
    }
    // Sockets are loaded just once, here. Changing the view reloads the channels only, so socket
    // picks survive it.
    const std::vector<int> sockets = fields.LoadSockets();
    for (size_t j = 0; j < sockets.size(); ++j)
        if (ComboBoxControl* combo = Combo(SocketComboId(int(j)))) combo->SetCurSel(sockets[j]);
}

// Remembers the loaded values themselves, not what the boxes report back, and skips boxes that do
// not exist.
void CInkConfigWnd::ShowSelections(const std::vector<int>& selections) {
    shownChannels_ = selections;
    for (size_t i = 0; i < selections.size(); ++i)
        if (ComboBoxControl* combo = Combo(ChannelComboId(int(i)))) combo->SetCurSel(selections[i]);
}

bool CInkConfigWnd::OnInitDialog() {
    CreateChannelControls();
    if (ComboBoxControl* view = Combo(IDC_VIEW)) {
        // The entries must follow the order of inkorder::View, see CurrentView.
        settings::FillComboFromList(view, settings::IsEnglish(*this)
                                              ? "Nomal;I3200 Ink(Left->Right);5113/5210 Ink(Left->Right)"
                                              : "常规校准;I3200墨囊顺序(左至右依次填入);5113/5210墨囊顺序(左至右依次填入)");
        if (!eightChannel_) view->SetCurSel(inkorder::kI3200View);
    }
    // The plain view's repairs run first, whatever view then shows.
    InkOrderFields fields(*this, modelHeads_, totalHeads_, channelsPerHead_);
    ShowSelections(fields.LoadChannels(inkorder::kPlainView));
    RegisterControl(GetDlgItem(IDC_CHECK_NOZZLE));
    RegisterControl(GetDlgItem(IDOK));
    if (DialogControl* sockets = GetDlgItem(IDC_SOCKET_GROUP)) {
        // The casts give the list one element type, since IDOK does not belong to this class's
        // enum. The socket group was moved during creation, so centring has to come after it.
        for (int id : {int(IDC_CHECK_NOZZLE), int(IDOK), int(IDC_RESET)})
            CenterControlBetween(*this, sockets->GetRect(), GetClientRect(), GetDlgItem(id));
    }
    // Replaces the plain selections loaded above with those of the view just chosen. Eight-channel
    // heads keep the plain ones.
    if (!eightChannel_) OnModeChanged();
    return Dialog::OnInitDialog();
}

// Reloads from the fields, so channel picks not yet confirmed with OK are dropped. shownChannels_
// is renewed as well and stays in step with the view that Save is given.
void CInkConfigWnd::OnModeChanged() {
    InkOrderFields fields(*this, modelHeads_, totalHeads_, channelsPerHead_);
    ShowSelections(fields.LoadChannels(CurrentView()));
}

void CInkConfigWnd::OnOK() {
    // A box that is missing or has no selection is passed on as -1.
    std::vector<int> channels(size_t(ChannelCount()), -1);
    for (size_t i = 0; i < channels.size(); ++i)
        if (ComboBoxControl* combo = Combo(ChannelComboId(int(i)))) channels[i] = combo->GetCurSel();
    std::vector<int> sockets(size_t(socketHeads_), -1);
    for (size_t j = 0; j < sockets.size(); ++j)
        if (ComboBoxControl* combo = Combo(SocketComboId(int(j)))) sockets[j] = combo->GetCurSel();
    SetAccepted(true);
    InkOrderFields(*this, modelHeads_, totalHeads_, channelsPerHead_).Save(CurrentView(), channels, sockets, shownChannels_);
    // The page stays open, so the picks just saved become the comparison for the next OK.
    shownChannels_ = channels;
    // Sent after Save, so that the main dialog finds the new values in the fields.
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kApplySettings);
}

void CInkConfigWnd::OnReset() {
    // ShowSelections fills shownChannels_, so the list can be cleared only after this call. OnOK
    // then saves the socket boxes too, as they stand.
    ShowSelections(InkOrderFields::ResetSelections(ChannelCount()));
    shownChannels_.clear();  // Reset writes every head, whatever was shown
    OnOK();
}

// Does not save first: picks not confirmed with OK are not written by this button.
void CInkConfigWnd::OnCheckNozzle() {
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kNozzleCheck);
}
