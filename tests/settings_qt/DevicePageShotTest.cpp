// The media, I/O test and moisturising pages shown by the display backend (offscreen) in English
// and Chinese, saved as screenshots (ZORVIK_SHOT_DIR, else /tmp). Checked by properties: every
// control's widget as the model has it, the boxes made at run time included.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "QtTestSupport.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "settings/DevicePages.h"
#include "settings/PeripheralTestPage.h"
#include "settings/SetupWizardHost.h"
#include "shell/MainDialogRequests.h"
#include "tests/boardlink/support/TestBoard.h"

namespace {

using namespace platform::ui;

// Opens three wizard pages through SetupWizardHost and compares the Qt display with the dialog
// model, control by control, in both languages. The fixture wires a codec, a board, the page
// registry and a recording main window into the host; the test then shows a page, syncs the
// display, pumps Qt events and looks at the widgets. The host works on the fixture's loop, state
// and board through pointers, so it has to go before them. Of the screenshot, only the saving is
// checked.
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

// Takes the main dialog's place: requests from the wizard are noted in order and answered with 0.
class Recorder : public MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        seen.emplace_back(message, wParam, lParam);
        return 0;
    }
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> seen;
};

using Param = std::tuple<int, DialogLanguage>;

class DevicePageShot : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        messages = std::make_unique<MessageSet>(linktest::LoadBoardCodec());
        board.SetCodec(messages->GetCodec());
        // Must come before a page is opened, since an unregistered page gets the empty template,
        // which the test refuses.
        RegisterDevicePages(registry);
        mainWindow = loop.RegisterWindow(&recorder);
        SetupWizardHost::Sources s;
        s.loop = &loop;
        s.language = std::get<1>(GetParam());
        s.mainDialog = mainWindow;
        s.codec = messages->GetCodec();
        s.messages = messages->GetMap();
        // The list is made anew on each call, but its pointer refers to the fixture's own board,
        // which keeps ownership.
        s.boards = [this] { return std::vector<Cwinpcap*>{&board}; };
        s.autoInkStack = &state.autoInkStack;
        s.motionTest = &state.motionTest;
        wizardHost = std::make_unique<SetupWizardHost>(s, registry);
    }
    void TearDown() override {
        // The wizard sends requests to the main window while it closes, so the host goes first and
        // the window handle after it.
        wizardHost.reset();
        loop.UnregisterWindow(mainWindow);
    }

    platform::qt::QtUiLoop loop;
    platform::qt::QtDialogHost host;
    std::unique_ptr<MessageSet> messages;
    Cwinpcap board;
    Recorder recorder;
    WindowHandle mainWindow = 0;
    WizardPageRegistry registry;
    MachineState state;
    std::unique_ptr<SetupWizardHost> wizardHost;
};

TEST_P(DevicePageShot, PageShowsAsTheModelHasIt) {
    const auto [pageNumber, language] = GetParam();
    wizardHost->ShowConfigWnd(pageNumber);
    CConfigWnd& w = *wizardHost->Wizard();
    // Sync brings the widgets in line with the model, and the pump then lets Qt handle the pending
    // show and paint events before anything is read.
    host.Sync(w);
    qt_test::Pump(50);
    Dialog* page = w.GetPage(pageNumber);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetTemplateId(), CConfigWnd::kEmptyPageTemplateId);
    EXPECT_TRUE(host.WindowOf(*page)->isVisible());
    for (DialogControl* control : page->GetControls()) {
        QWidget* widget = host.WidgetOf(control);
        ASSERT_NE(widget, nullptr) << control->GetDlgCtrlID();
        // Both sides are compared rather than expecting true, so a control the model hides or
        // disables must be hidden or disabled on screen too.
        EXPECT_EQ(widget->isVisible(), control->IsWindowVisible()) << control->GetDlgCtrlID();
        EXPECT_EQ(widget->isEnabled(), control->IsWindowEnabled()) << control->GetDlgCtrlID();
    }
    // Page number and language together keep the six runs from overwriting each other's picture.
    const std::string file = "wizard_page" + std::to_string(pageNumber) +
                             (language == DialogLanguage::English ? "_en.png" : "_zh.png");
    EXPECT_TRUE(qt_test::Grab(*host.WindowOf(w)).save(QString::fromStdString(ShotPath(file))));

    if (pageNumber != CConfigWnd::kIoTestPage) return;
    // The boxes made at run time are widgets too: 30 sensors, 30 drives, 35 suction, 4 vacuum.
    for (int id : {CPeripheralTestDlg::kSensorFirst + 29, CPeripheralTestDlg::kDriveFirst + 29,
                   CPeripheralTestDlg::kSuctionFirst + 33, CPeripheralTestDlg::kVacuumFirst + 3})
        EXPECT_TRUE(host.WidgetOf(page->GetDlgItem(id))->isVisible()) << id;
    // Offsets count from 0, so 24 is the 25th suction box.
    EXPECT_FALSE(host.WidgetOf(page->GetDlgItem(CPeripheralTestDlg::kSuctionFirst + 24))->isEnabled()) << "H25";
}

// Three pages times two languages give six tests. The names use letters and digits only, as gtest
// requires names to be unique and free of other punctuation.
INSTANTIATE_TEST_SUITE_P(
    PagesAndLanguages, DevicePageShot,
    ::testing::Combine(::testing::Values(int(CConfigWnd::kMaterialPage), int(CConfigWnd::kIoTestPage),
                                         int(CConfigWnd::kMoisturePage)),
                       ::testing::Values(DialogLanguage::English, DialogLanguage::Chinese)),
    [](const auto& info) {
        return "Page" + std::to_string(std::get<0>(info.param)) +
               (std::get<1>(info.param) == DialogLanguage::English ? "English" : "Chinese");
    });

}  // namespace
