#pragma once
// One page per board link in use, side by side, 25 px apart, the whole centred on the screen:
// mode 0 the About pages, mode 1 the head-socket panels. OK is placed visible below the pages.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"

class CQuenlo;

struct ScreenSize {
    int cx = 1920;
    int cy = 1080;
};
// The display backend tells the screen size; headless it is 1920 x 1080.
void SetScreenSizeSource(std::function<ScreenSize()> source);
ScreenSize GetScreenSize();

class CAboutDlgAll : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplate = 902;
    static constexpr int kPlaceholderId = 1273;
    static constexpr int kGap = 25;
    static constexpr int kAboutMode = 0;
    static constexpr int kSocketMode = 1;

    CAboutDlgAll(CQuenlo& window, Decode* codec, const ::MessageMap* messages, platform::ui::Dialog* parent = nullptr);
    ~CAboutDlgAll() override;
    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }
    bool OnInitDialog() override;

    const std::vector<platform::ui::Dialog*>& Pages() const { return pages_; }

    // The container's rectangle for N pages of W x H on an SX x SY screen at dpi scale s.
    static platform::ui::UiRect ContainerRect(int n, int w, int h, int sx, int sy, double s);

private:
    CQuenlo& window_;
    std::vector<std::unique_ptr<platform::ui::Dialog>> owned_;
    std::vector<platform::ui::Dialog*> pages_;
    int mode_ = kAboutMode;
};
