#pragma once
// The waveform editor's window (dialog 62833, "波形调试"): the file view in an upper row of
// 100 pixels and the curve view below it. It hands the main program to the views and turns each
// edit of the curve view (kWaveEditedMessage) into one undo snapshot. Closing only hides it:
// the slots, the views and their state stay for the next showing.
#include <memory>

#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"
#include "waveform/CBottomFormView.h"
#include "waveform/CTopFormView.h"
#include "waveform/WaveEditorHost.h"

class CWaveSetMain : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 62833;
    static constexpr int kTopRowHeight = 100;
    static constexpr int kMinRowHeight = 10;
    static constexpr int kHeadTabSlotsAdded = 1000;

    CWaveSetMain(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts = nullptr);
    ~CWaveSetMain() override;

    // Given before the window is made.
    void SetParentDialog(platform::ui::WindowHandle dialog) { parentDialog_ = dialog; }
    void SetMainWindow(WaveEditorHost* host) { host_ = host; }

    // Makes the window and its two views (once) and shows it.
    bool Open();
    bool OnInitDialog() override;
    // Closing hides the window.
    void OnCancel() override;
    void OnOK() override {}
    // Row heights and pane places for a client area of this size.
    void OnSize(int width, int height);

    CTopFormView& Top() { return *top_; }
    CBottomFormView& Curve() { return *curve_; }
    // Pane rectangles in the window's client area.
    platform::ui::UiRect TopPane() const { return topPane_; }
    platform::ui::UiRect CurvePane() const { return curvePane_; }

private:
    intptr_t OnWaveEdited();

    platform::ui::UiPrompts* prompts_;
    platform::ui::WindowHandle parentDialog_ = 0;
    WaveEditorHost* host_ = nullptr;
    std::unique_ptr<CTopFormView> top_;
    std::unique_ptr<CBottomFormView> curve_;
    platform::ui::UiRect topPane_{};
    platform::ui::UiRect curvePane_{};
};
