// The I/O test page on a main window over three simulated boards: the suction pumps of H9 reach
// board 1's drive word and nothing else, and closing the wizard leaves no pump on.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/DialogInput.h"
#include "settings/DevicePages.h"
#include "settings/PeripheralTestPage.h"
#include "settings/SetupWizardHost.h"
#include "shell/CMessageInfoBase.h"
#include "shell/MainDialogRequests.h"
#include "tests/mainwindow/QuenloFixture.h"

namespace quenlotest {
namespace {

using namespace platform::ui;

class RequestTable : public MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        return requests != nullptr ? requests->Dispatch(message, wParam, lParam) : 0;
    }
    MainDialogRequests* requests = nullptr;
};

class PeripheralOnWindow : public QuenloTest {
protected:
    void SetUp() override {
        QuenloTest::SetUp();
        WriteExeFile("board.txt", "3");
        StartBoards(3, MainBoardImage(3));
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        base_.BindMessages(window_->Messages().GetCodec(), window_->Messages().GetMap());
        MainDialogRequests::DialogSide side;
        side.ownBase = &base_;
        requests_ = std::make_unique<MainDialogRequests>(*window_, side);
        requests_->SetReapplyPrintSettings([] {});
        target_.requests = requests_.get();
        RegisterDevicePages(registry_);
        ASSERT_TRUE(ui_->Loop().Send([this] {
            handle_ = ui_->Loop().RegisterWindow(&target_);
            host_ = std::make_unique<SetupWizardHost>(
                SetupWizardHost::FromWindow(*window_, ui_->Loop(), handle_, prompts_.get(), &cleanSave_), registry_);
            host_->RegisterRequests(*requests_);
        }));
    }
    void TearDown() override {
        ui_->Loop().Send([this] {
            host_.reset();
            ui_->Loop().UnregisterWindow(handle_);
        });
        requests_.reset();
        QuenloTest::TearDown();
    }

    CMessageInfoBase base_;
    std::unique_ptr<MainDialogRequests> requests_;
    RequestTable target_;
    WindowHandle handle_ = 0;
    WizardPageRegistry registry_;
    bool cleanSave_ = true;
    std::unique_ptr<SetupWizardHost> host_;
};

TEST_F(PeripheralOnWindow, PumpOfH9ReachesBoardOneAndClosingTheWizardSwitchesItOff) {
    ASSERT_TRUE(ui_->Loop().Send([&] {
        host_->ShowConfigWnd(CConfigWnd::kIoTestPage);
        Dialog& page = *host_->Wizard()->GetPage(CConfigWnd::kIoTestPage);
        ASSERT_TRUE(DialogInput(page).Click(CPeripheralTestDlg::kSuctionFirst + 8));  // H9
    }));
    EXPECT_TRUE(Eventually([&] { return sims_[1]->DriveWord() == 0x1000; }));
    EXPECT_EQ(sims_[0]->DriveWord(), 0u);
    EXPECT_EQ(sims_[2]->DriveWord(), 0u);
    ASSERT_TRUE(ui_->Loop().Send([&] { ASSERT_TRUE(DialogInput(*host_->Wizard()).Close()); }));
    EXPECT_TRUE(Eventually([&] { return sims_[1]->DriveWord() == 0; })) << "no pump left on";
}

}  // namespace
}  // namespace quenlotest
