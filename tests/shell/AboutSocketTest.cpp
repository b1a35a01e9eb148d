// The About dialog and the head-socket panels over simulated boards: one page per board, placed
// left to right 25 px apart, the board values of each kind of board, and the socket rows.
#include <gtest/gtest.h>

#include <regex>

#include "platform/os/TextCodec.h"
#include "platform/ui/ControlSkinFlag.h"
#include "platform/ui/DialogHost.h"
#include "shell/BuildTexts.h"
#include "shell/CAboutDlg.h"
#include "shell/CAboutDlgAll.h"
#include "shell/CAreaStatistics.h"
#include "shell/CHBSocketStatus.h"
#include "shell/MainDialogCommands.h"
#include "shell/MainDialogRequests.h"
#include "shell/RequestNumbers.h"
#include "tests/mainwindow/QuenloFixture.h"

namespace quenlotest {
namespace {

using platform::ui::Dialog;

// Runs `inspect` on each modal dialog of a template once it is initialised, then closes it.
class ModalInspector : public platform::ui::DialogHost {
public:
    // The host pointer is set through the loop, not directly from the test. The loop is kept by
    // reference and used again in the destructor, so it must outlive the inspector.
    ModalInspector(platform::ui::UiLoop& loop, int templateId, std::function<void(Dialog&)> inspect)
        : loop_(loop), templateId_(templateId), inspect_(std::move(inspect))
    {
        loop_.Send([this] { platform::ui::SetDialogHost(this); });
    }
    // Clears the global host so that it does not point at a dead inspector. Inspectors must not
    // overlap, since the end of one removes whichever host is set.
    ~ModalInspector() override
    {
        loop_.Send([] { platform::ui::SetDialogHost(nullptr); });
    }
    // Dialogs of other templates are neither counted nor closed here, so an unexpected modal
    // dialog would stay open.
    void DialogCreated(Dialog& dialog) override
    {
        if (dialog.GetTemplateId() != templateId_) return;
        ++opened;
        // Sampled at creation because the flag may be back to false once the modal call has
        // returned, as Sockets() expects.
        skinSuppressed = g_skinSuppressed.load();
        // Posted rather than run at once, so that creation can finish before the controls are
        // read. EndDialog then ends the modal loop and lets the command that opened the dialog
        // return.
        loop_.Post([this, &dialog] {
            inspect_(dialog);
            dialog.EndDialog(platform::ui::IDOK);
        });
    }
    void DialogDestroyed(Dialog&) override {}

    int opened = 0;
    bool skinSuppressed = false;

private:
    platform::ui::UiLoop& loop_;
    const int templateId_;
    std::function<void(Dialog&)> inspect_;
};

// Holds copies of one page's state keyed by control id, so a test can examine them after the
// dialog is gone. Reading a missing id with at() throws, which fails the test.
struct PageShot {
    int templateId = 0;
    platform::ui::UiRect rect;
    std::map<int, std::u16string> texts;
    std::map<int, bool> visible;
    std::map<int, bool> enabled;
};

// The pages keep the order of Pages(), and the tests take index i as the page of board i.
struct ContainerShot {
    std::u16string caption;
    std::vector<PageShot> pages;
};

// Must run while the dialog is still open, as it reads live controls. The reference cast throws
// std::bad_cast if the dialog is not a CAboutDlgAll.
ContainerShot Take(Dialog& dialog)
{
    ContainerShot shot;
    auto& all = dynamic_cast<CAboutDlgAll&>(dialog);
    shot.caption = all.GetWindowText();
    for (Dialog* page : all.Pages()) {
        PageShot p;
        p.templateId = page->GetTemplateId();
        p.rect = page->GetWindowRect();
        for (platform::ui::DialogControl* c : page->GetControls()) {
            p.texts[c->GetDlgCtrlID()] = c->GetWindowText();
            p.visible[c->GetDlgCtrlID()] = c->IsWindowVisible();
            p.enabled[c->GetDlgCtrlID()] = c->IsWindowEnabled();
        }
        shot.pages.push_back(p);
    }
    return shot;
}

// Both ways of opening the container, by command and by request, act on the one window that Start
// makes, so Start must come before About or Sockets.
class BoardInfo : public QuenloTest {
protected:
    // The callback runs after the simulated boards exist but before the window does, so identities
    // set in it are in place when the links first come up.
    void Start(int boards, const std::function<void()>& beforeWindow = {})
    {
        WriteExeFile("board.txt", std::to_string(boards));
        StartBoards(boards);
        if (beforeWindow) beforeWindow();
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        MainDialogCommands::DialogSide side;
        side.languageId = 1033;
        side.prompts = prompts_.get();
        // Built before commands_, which registers its own requests in it.
        requests_ = std::make_unique<MainDialogRequests>(*window_, MainDialogRequests::DialogSide{});
        commands_ = std::make_unique<MainDialogCommands>(*window_, side);
        commands_->RegisterRequests(*requests_);
    }
    // Both objects were built on *window_, so they are released before the base class tears down.
    void TearDown() override
    {
        commands_.reset();
        requests_.reset();
        QuenloTest::TearDown();
    }
    // The status frames after a change have reached every link.
    void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
    // The inspector lives only for this call. Its lambda fills the local shot while the dialog is
    // modal, so the snapshot is complete when Send returns. If no dialog opens, the shot has no
    // pages and the callers' size assertions stop the test.
    ContainerShot About()
    {
        ContainerShot shot;
        ModalInspector inspector(ui_->Loop(), CAboutDlgAll::kTemplate, [&](Dialog& d) { shot = Take(d); });
        ui_->Loop().Send([&] { commands_->Dispatch(command::kAbout); });
        EXPECT_EQ(inspector.opened, 1);
        EXPECT_FALSE(inspector.skinSuppressed);
        return shot;
    }
    // Opens the same container template as About(), but through a request and with the skin flag
    // raised. The flag is checked twice: set when the dialog is created, and cleared again after
    // it closes.
    ContainerShot Sockets()
    {
        ContainerShot shot;
        ModalInspector inspector(ui_->Loop(), CAboutDlgAll::kTemplate, [&](Dialog& d) { shot = Take(d); });
        ui_->Loop().Send([&] { requests_->Dispatch(request::kStatusDialog, 0, 0); });
        EXPECT_EQ(inspector.opened, 1);
        EXPECT_TRUE(inspector.skinSuppressed) << "the panels keep the plain look";
        EXPECT_FALSE(g_skinSuppressed.load());
        return shot;
    }

    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<MainDialogCommands> commands_;
};

TEST_F(BoardInfo, ThreeBoardsGiveThreePagesLeftToRight25PixelsApart)
{
    // Board 0 keeps the identity that StartBoards gave it and serves as the full-page case.
    Start(3, [&] {
        // Board 1 a small-core board of motion series 7, board 2 a head board without waveforms.
        sims_[1]->SetBoardIdentity(0x2000, 5, 0x7123, 8);
        sims_[2]->SetBoardIdentity(8, 1, 0x0102, 4);
    });
    Settle();
    const ContainerShot shot = About();
    ASSERT_EQ(shot.pages.size(), 3u);
    EXPECT_EQ(shot.caption, u"About");
    for (size_t i = 0; i < 3; ++i) {
        const PageShot& p = shot.pages[i];
        EXPECT_EQ(p.rect.top, 25) << i;
        EXPECT_EQ(p.texts.at(CAboutDlg::kGroupId), platform::Utf8ToUtf16("System" + std::to_string(i + 1)));
        EXPECT_EQ(p.texts.at(CAboutDlg::kSoftwareId), u"FB1073");
        EXPECT_TRUE(std::regex_match(platform::Utf16ToUtf8(p.texts.at(CAboutDlg::kBuildTimeId)),
                                     std::regex(R"(^\d{8}-\d{6}$)")));
        if (i > 0) {
            // Measured from the previous page's right edge, not from a fixed step, because compact
            // and full pages may differ in width. If the first page ran from 25 to 225, the second
            // would start at 250.
            EXPECT_EQ(p.rect.left, shot.pages[i - 1].rect.right + 25) << "pages of two sizes never overlap";
        }
    }
    EXPECT_EQ(shot.pages[0].rect.left, 25);
    EXPECT_EQ(shot.pages[0].templateId, CAboutDlg::kFullTemplate);

    // The small-core board: compact page, "FFFF" head type, its head type under Motion, MB of 8 digits.
    const PageShot& small = shot.pages[1];
    EXPECT_EQ(small.templateId, CAboutDlg::kCompactTemplate);
    EXPECT_EQ(small.texts.at(CAboutDlg::kHeadTypeId), u"FFFF");
    EXPECT_EQ(small.texts.at(CAboutDlg::kMotionId), u"2000");
    // The first four digits are the 0x7123 passed to SetBoardIdentity above.
    EXPECT_EQ(small.texts.at(CAboutDlg::kMainBoardId), u"71230203");
    // The board without waveform upgrades.
    EXPECT_EQ(shot.pages[2].texts.at(CAboutDlg::kWaveTypeId), u"FFFF");
    EXPECT_EQ(shot.pages[2].texts.at(CAboutDlg::kHeadTypeId), u"0008");
}

// Checks that the command carries the window's totals into the dialog; how totals are rounded is
// tested with CAreaStatistics itself.
TEST_F(BoardInfo, TheAreaCommandShowsTheWindowsTotalsOnce)
{
    Start(1);
    std::u16string area, length, hours;
    ModalInspector inspector(ui_->Loop(), CAreaStatistics::kTemplate, [&](Dialog& d) {
        area = d.GetDlgItemText(CAreaStatistics::kAreaId);
        length = d.GetDlgItemText(CAreaStatistics::kLengthId);
        hours = d.GetDlgItemText(CAreaStatistics::kTimeId);
    });
    ui_->Loop().Send([&] { commands_->Dispatch(command::kAreaStatistics); });
    EXPECT_EQ(inspector.opened, 1);
    // This dialog is never created on screen. It only formats the same totals, so the comparison
    // holds whatever the window has counted.
    CAreaStatistics expected(ui_->Loop());
    expected.SetTotals(NonNegativeTotal(window_->GetPrintAreaTotal()), NonNegativeTotal(window_->GetPrintLengthTotal()),
                       NonNegativeTotal(window_->GetPrintTimeTotal()));
    EXPECT_EQ(area, expected.AreaText());
    EXPECT_EQ(length, expected.LengthText());
    EXPECT_EQ(hours, expected.TimeText());
}

TEST(BuildTexts, TheStampHasTwoDigitMonthAndDayAndSixTimeDigits)
{
    // The compiler's __DATE__ pads a one-digit day with a space, hence the two spaces; the stamp
    // must turn that into "05".
    EXPECT_EQ(BuildDateText("Jan  5 2026", "07:08:09"), "20260105-070809");
    EXPECT_EQ(BuildDateText("Dec 15 2026", "23:59:00"), "20261215-235900");
    EXPECT_EQ(BuildDateText("Sep 30 2025", "00:00:01"), "20250930-000001");
    // The real build time differs from build to build, so only its shape can be checked.
    EXPECT_TRUE(std::regex_match(GetBuildDateText(), std::regex(R"(^\d{8}-\d{6}$)")));
    EXPECT_EQ(GetSoftwareVersionText(), "FB1073");
}

TEST(AboutContainer, IsCentredByTheFormula)
{
    // Two pages of 200 x 300 on 1920 x 1080 at scale 1: F = 209, G = 322.
    const platform::ui::UiRect r = CAboutDlgAll::ContainerRect(2, 200, 300, 1920, 1080, 1.0);
    // With these numbers the rectangle is (714, 354) to (1206, 726): 418 x 322 for the pages,
    // widened by 37 on the left and right and by 25 at the top and bottom.
    EXPECT_EQ(r.left, (1920 - 418) / 2 - 37);
    EXPECT_EQ(r.top, (1080 - 322) / 2 - 25);
    EXPECT_EQ(r.right, 37 + 418 + (1920 - 418) / 2);
    EXPECT_EQ(r.bottom, (1080 - 322) / 2 + 322 + 25);
}

// Socket panels: which row shows, and which field each button reads.
TEST_F(BoardInfo, SocketPanelsShowTheRowOfTheHeadCountAndReadSocketsFromTheRight)
{
    // The last argument is the head count, which decides the row of buttons: 8, 4, 2, and 6 for a
    // board that gets no row.
    Start(4, [&] {
        sims_[0]->SetBoardIdentity(0x1008, 1, 0x0102, 8);
        sims_[1]->SetBoardIdentity(0x1004, 1, 0x0102, 4);
        sims_[2]->SetBoardIdentity(0x1002, 1, 0x0102, 2);
        sims_[3]->SetBoardIdentity(0x2000, 1, 0x0102, 6);  // neither 8, 4 nor 2 heads
    });
    // Button k, counted from 0, reads socket 8 - k. Socket 3 is therefore k = 5, the button with
    // id 5 + 5 = 10.
    sims_[0]->SetSocketFault(3, true);   // "6" of the 8-button row
    sims_[1]->SetSocketFault(8, true);   // "1" of the 4-button row
    sims_[1]->SetSocketFault(5, true);   // "4" of the 4-button row
    sims_[2]->SetSocketFault(7, true);   // "2" of the 2-button row
    // The faults must reach the links before the panels read them.
    Settle();
    About();  // every board has answered a command: its printer variant is known
    const ContainerShot shot = Sockets();
    EXPECT_EQ(shot.caption, u"Printer plug-in status");
    ASSERT_EQ(shot.pages.size(), 4u);
    // Ids 5 to 18 cover the three rows of 8, 4 and 2 buttons, so a button showing from the wrong
    // row is caught too.
    const auto shownIds = [](const PageShot& p) {
        std::vector<int> ids;
        for (int id = 5; id <= 18; ++id)
            if (p.visible.at(id)) ids.push_back(id);
        return ids;
    };
    EXPECT_EQ(shownIds(shot.pages[0]), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(shownIds(shot.pages[1]), (std::vector<int>{13, 14, 15, 16}));
    EXPECT_EQ(shownIds(shot.pages[2]), (std::vector<int>{17, 18}));
    EXPECT_TRUE(shownIds(shot.pages[3]).empty());
    // Green (enabled) unless the socket's field reports a fault.
    EXPECT_FALSE(shot.pages[0].enabled.at(5 + 5));
    // Id 7 is k = 2 and reads socket 6, which has no fault; this shows that one fault does not
    // disable the whole row.
    EXPECT_TRUE(shot.pages[0].enabled.at(5 + 2));
    // The shorter rows also count down from socket 8. Here the row starts at id 13, so socket 8 is
    // id 13 and socket 5 is k = 3, id 16.
    EXPECT_FALSE(shot.pages[1].enabled.at(13));
    EXPECT_TRUE(shot.pages[1].enabled.at(14));
    EXPECT_TRUE(shot.pages[1].enabled.at(15));
    EXPECT_FALSE(shot.pages[1].enabled.at(16));
    EXPECT_TRUE(shot.pages[2].enabled.at(17));
    // The row starts at id 17, so the fault on socket 7 is k = 1, id 18.
    EXPECT_FALSE(shot.pages[2].enabled.at(18));
    EXPECT_EQ(shot.pages[0].texts.at(CHBSocketStatus::kTextId), u"Please check the red channel wiring!(Systemp1)");
    // The message is present, with its own board number, even on the page that shows no buttons.
    EXPECT_EQ(shot.pages[3].texts.at(CHBSocketStatus::kTextId), u"Please check the red channel wiring!(Systemp4)");
}

// Checks both ends and one middle button: k = 3 gives 8 - 3 = 5.
TEST(SocketFields, ButtonKReadsSocketEightMinusK)
{
    EXPECT_EQ(CHBSocketStatus::SocketField(0), "connect_error_h8");
    EXPECT_EQ(CHBSocketStatus::SocketField(3), "connect_error_h5");
    EXPECT_EQ(CHBSocketStatus::SocketField(7), "connect_error_h1");
}

}  // namespace
}  // namespace quenlotest
