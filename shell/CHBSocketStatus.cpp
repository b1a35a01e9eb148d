/*
 * Shows which head sockets report a connection error by enabling or disabling round buttons.
 * OnInitDialog sets the two face colours in look_ and passes the three button rows to SetUpRow,
 * which ties buttons to dialog controls, shows the row whose length equals the board's head count
 * and disables buttons with a nonzero status. Boards, index and language must be set beforehand,
 * as they are read here once. The buttons are given look_ by address, so the colours come first.
 */
#include "shell/CHBSocketStatus.h"

#include <cmath>

#include "boardlink/link/Cwinpcap.h"
#include "platform/os/TextCodec.h"

using namespace platform::ui;

CHBSocketStatus::CHBSocketStatus(UiLoop& loop, Dialog* parent) : Dialog(loop, kTemplate, parent) {}

// The numbers count down: button 0 reads connect_error_h8 and button 7 reads connect_error_h1, so
// the row of two reads h8 and h7.
std::string CHBSocketStatus::SocketField(int k) { return "connect_error_h" + std::to_string(8 - k); }

bool CHBSocketStatus::OnInitDialog()
{
    RoundButtonStyle style;
    // The current style is fetched first so that only the two faces change and its other settings
    // are kept.
    look_.GetStyle(&style);
    style.face[0] = kFaultFace;
    style.face[1] = kGoodFace;
    look_.SetStyle(&style);

    const std::vector<Cwinpcap*>& boards = GetBoards();
    // Without a board the head count is 0, which matches no row, so all three rows stay hidden.
    Cwinpcap* board = boardIndex_ >= 0 && size_t(boardIndex_) < boards.size() ? boards[size_t(boardIndex_)] : nullptr;
    const int headCount = board != nullptr ? board->GetHeadCount() : 0;
    SetUpRow(eight_.data(), 8, kEightFirstId, headCount);
    SetUpRow(four_.data(), 4, kFourFirstId, headCount);
    SetUpRow(two_.data(), 2, kTwoFirstId, headCount);

    // Picked in the panel's own language, as its resource texts are.
    const bool english = GetLanguage() == DialogLanguage::English;
    const std::u16string suffix = platform::Utf8ToUtf16((english ? "(Systemp" : "(系统") +
                                                        std::to_string(boardIndex_ + 1) + ")");
    // The suffix is added to the text already there, so a second run on the same window would add
    // it twice.
    SetDlgItemText(kTextId, GetDlgItemText(kTextId) + suffix);
    SetWindowText(GetWindowText() + suffix);
    if (DialogControl* text = GetDlgItem(kTextId)) {
        DialogFont font;
        font.face = "Microsoft Sans Serif";
        font.points = 10;
        text->SetFont(font);
    }
    return true;
}

void CHBSocketStatus::SetUpRow(CRoundButton2* buttons, int count, int firstId, int headCount)
{
    const std::vector<Cwinpcap*>& boards = GetBoards();
    Cwinpcap* board = boardIndex_ >= 0 && size_t(boardIndex_) < boards.size() ? boards[size_t(boardIndex_)] : nullptr;
    for (int k = 0; k < count; ++k) {
        CRoundButton2& button = buttons[k];
        if (!button.SubclassDlgItem(firstId + k, this)) continue;
        button.SetAppearance(&look_);
        DialogControl* control = button.GetControl();
        control->ShowWindow(headCount == count ? SW_SHOW : SW_HIDE);
        // A field the board's message does not define reads 0: in order.
        const double value = board != nullptr ? board->GetParamValue(kBoardStateMessage, SocketField(k)) : 0.0;
        // Truncation makes 0.9 count as in order and 1 as a fault; NaN is taken as in order.
        const bool fault = !std::isnan(value) && std::trunc(value) != 0;
        control->EnableWindow(!fault);
    }
}
