/*
 * Builds a container dialog with one child page per entry of the window's board list: version
 * pages or socket panels, depending on mode_, which must be set before OnInitDialog runs. The
 * first page that can be created sizes and centres the container through ContainerRect; later
 * pages go to its right, then the container is widened if needed and OK is put under the lowest
 * page. owned_ keeps the pages alive, while pages_ holds plain pointers to the same objects. The
 * screen size comes from a replaceable source, shared by all dialogs and guarded by a mutex.
 */
#include "shell/CAboutDlgAll.h"

#include <algorithm>
#include <mutex>

#include "mainwindow/CQuenlo.h"
#include "platform/ui/DpiScale.h"
#include "shell/CAboutDlg.h"
#include "shell/CHBSocketStatus.h"

using platform::ui::UiRect;

namespace {

std::mutex g_screenLock;
std::function<ScreenSize()> g_screenSource;

}  // namespace

void SetScreenSizeSource(std::function<ScreenSize()> source)
{
    std::lock_guard<std::mutex> hold(g_screenLock);
    g_screenSource = std::move(source);
}

ScreenSize GetScreenSize()
{
    std::lock_guard<std::mutex> hold(g_screenLock);
    // The source runs with the lock held, so it must not call SetScreenSizeSource or GetScreenSize
    // itself: std::mutex is not recursive.
    return g_screenSource ? g_screenSource() : ScreenSize{};
}

CAboutDlgAll::CAboutDlgAll(CQuenlo& window, Decode* codec, const MessageMap* messages, platform::ui::Dialog* parent)
    : Dialog(window.GetUiLoop(), kTemplate, parent), window_(window)
{
    // The codec and message map are stored here so that OnInitDialog can hand the same pair to
    // each socket panel.
    BindMessages(codec, messages);
}

CAboutDlgAll::~CAboutDlgAll()
{
    // The pages go with the window; their objects after it.
    DestroyWindow();
}

// n must be at least 1, as it divides. Two pages of 400 x 300 on 1920 x 1080 at scale 1 give f =
// 409, g = 322 and margin = 37, so the rectangle runs from 514, 354 to 1406, 726. Its width of 892
// holds both pages and three gaps, 875 in all.
UiRect CAboutDlgAll::ContainerRect(int n, int w, int h, int sx, int sy, double s)
{
    const int f = int(w + 18 * s / n);
    const int g = int(h + 22 * s);
    const int margin = (n * kGap + kGap) / 2;
    return UiRect{(sx - n * f) / 2 - margin, (sy - g) / 2 - kGap, margin + n * f + (sx - n * f) / 2,
                  (sy - g) / 2 + g + kGap};
}

bool CAboutDlgAll::OnInitDialog()
{
    const ScreenSize screen = GetScreenSize();
    const std::vector<Cwinpcap*> boards = window_.Links().Boards();
    const int n = int(boards.size());
    platform::ui::DialogControl* placeholder = GetDlgItem(kPlaceholderId);
    int pageBottom = 0;
    int nextX = 0;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<platform::ui::Dialog> page;
        if (mode_ == kAboutMode) {
            // A null entry still gets a page, so page positions follow the board list; CAboutDlg
            // leaves such a page unfilled.
            const int templateId = boards[size_t(i)] != nullptr ? CAboutDlg::TemplateFor(*boards[size_t(i)])
                                                                : CAboutDlg::kFullTemplate;
            auto about = std::make_unique<CAboutDlg>(window_, i, templateId, this);
            about->SetLanguage(GetLanguage());
            page = std::move(about);
        } else {
            // Language, boards and index are set before Create, because the panel's OnInitDialog
            // reads them to choose the row and the texts.
            auto panel = std::make_unique<CHBSocketStatus>(Loop(), this);
            panel->SetLanguage(GetLanguage());
            panel->SetMode(mode_);
            panel->SetOwnerWindow(GetSafeHwnd());
            panel->BindMessages(GetCodec(), GetMessageMap());
            panel->SetBoards(boards);
            panel->SetBoardIndex(i);
            page = std::move(panel);
        }
        // A page that cannot be created is freed at the end of this pass. It leaves no gap, since
        // nextX has not moved, and the next page can still become the first.
        if (!page->Create(this, placeholder)) continue;
        page->ShowWindow(platform::ui::SW_SHOW);
        const UiRect own = page->GetWindowRect();
        const int w = own.Width();
        const int h = own.Height();
        const UiRect host = placeholder != nullptr ? placeholder->GetRect() : UiRect{};
        // True only until one page is kept, so that page's size alone decides the container's
        // first size and height.
        if (pages_.empty()) {
            const UiRect frame = ContainerRect(n, w, h, screen.cx, screen.cy, platform::ui::GetDpiScale());
            MoveWindow(frame);
            if (placeholder != nullptr) placeholder->MoveWindow(UiRect{0, 0, frame.Width(), frame.Height()});
            nextX = (placeholder != nullptr ? placeholder->GetRect().left : 0) + kGap;
        }
        // Each page right of the one before: pages of the two About sizes never overlap.
        const int x = nextX;
        const int y = (placeholder != nullptr ? placeholder->GetRect().top : host.top) + kGap;
        page->MoveWindow(UiRect{x, y, x + w, y + h});
        page->ShowWindow(platform::ui::SW_SHOW);
        nextX = x + w + kGap;
        pageBottom = std::max(pageBottom, y + h);
        // The plain pointer is taken before the move, which leaves page empty.
        pages_.push_back(page.get());
        owned_.push_back(std::move(page));
    }
    // Wider pages than the first: the container grows around its centre to hold them all.
    if (const UiRect frame = GetWindowRect(); !pages_.empty() && nextX > frame.Width()) {
        // An odd pixel goes to the right: growing by 7 moves the left edge by 3 and the right edge
        // by 4.
        const int grow = nextX - frame.Width();
        MoveWindow(UiRect{frame.left - grow / 2, frame.top, frame.right + (grow - grow / 2), frame.bottom});
        if (placeholder != nullptr) placeholder->MoveWindow(UiRect{0, 0, nextX, frame.Height()});
    }
    // OK below the pages, centred, so the dialog can be closed without its close box.
    if (platform::ui::DialogControl* ok = GetDlgItem(platform::ui::IDOK); ok != nullptr && !pages_.empty()) {
        const UiRect r = ok->GetRect();
        const int left = (GetWindowRect().Width() - r.Width()) / 2;
        ok->MoveWindow(UiRect{left, pageBottom + 8, left + r.Width(), pageBottom + 8 + r.Height()});
    }
    if (mode_ == kSocketMode)
        SetWindowText(GetLanguage() == platform::ui::DialogLanguage::English ? u"Printer plug-in status" : u"喷头插线状态");
    return true;
}
