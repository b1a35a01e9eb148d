#pragma once
// One board's head-socket panel (dialog 203): a row of round buttons, green for a socket whose
// cable is in order, red for one with a connection error. The row matches the board's head count
// (8, 4 or 2 sockets); the status is read once, when the panel is made.
#include <array>
#include <string>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/RoundButton.h"

class CHBSocketStatus : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplate = 203;
    static constexpr int kTextId = 1276;
    static constexpr int kEightFirstId = 5;
    static constexpr int kFourFirstId = 13;
    static constexpr int kTwoFirstId = 17;
    static constexpr COLORREF kFaultFace = 0x0000FF;  // red, the disabled state
    static constexpr COLORREF kGoodFace = 0x00FF00;   // green, the normal state

    explicit CHBSocketStatus(platform::ui::UiLoop& loop, platform::ui::Dialog* parent = nullptr);
    void SetBoardIndex(int index) { boardIndex_ = index; }
    int GetBoardIndex() const { return boardIndex_; }
    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }

    bool OnInitDialog() override;

    // The status field of button k of any row: "connect_error_h" followed by 8 - k.
    static std::string SocketField(int k);

private:
    void SetUpRow(CRoundButton2* buttons, int count, int firstId, int headCount);

    int boardIndex_ = 0;
    std::array<CRoundButton2, 8> eight_;
    std::array<CRoundButton2, 4> four_;
    std::array<CRoundButton2, 2> two_;
    int mode_ = 0;
    RoundButtonAppearance look_;
};
