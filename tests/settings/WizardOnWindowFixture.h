#pragma once
// A setup wizard host on a main window over simulated boards, reached through the main dialog's
// request table as the program wires it. Subclasses give the boards, their image and the pages.
#include <cstdint>
#include <memory>
#include <vector>

#include "settings/SetupWizardHost.h"
#include "shell/CMessageInfoBase.h"
#include "shell/MainDialogRequests.h"
#include "tests/mainwindow/QuenloFixture.h"

namespace quenlotest {

// The main dialog's window as the wizard reaches it: its request table.
class RequestWindow : public platform::ui::MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        return requests != nullptr ? requests->Dispatch(message, wParam, lParam) : 0;
    }
    MainDialogRequests* requests = nullptr;
};

// The same request table, every request and its answer recorded on the way.
class RecordingRequestWindow : public platform::ui::MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        messages.push_back(message);
        wParams.push_back(wParam);
        const intptr_t result = requests != nullptr ? requests->Dispatch(message, wParam, lParam) : 0;
        results.push_back(result);
        return result;
    }
    void Clear() {
        messages.clear();
        wParams.clear();
        results.clear();
    }
    MainDialogRequests* requests = nullptr;
    std::vector<uint32_t> messages;
    std::vector<uintptr_t> wParams;
    std::vector<intptr_t> results;
};

class WizardOnWindowFixture : public QuenloTest {
protected:
    virtual int BoardCount() const { return 1; }
    virtual std::vector<uint8_t> BoardImage() { return {}; }
    virtual void RegisterPages(WizardPageRegistry& registry) = 0;

    void SetUp() override {
        QuenloTest::SetUp();
        const int boards = BoardCount();
        WriteExeFile("board.txt", std::to_string(boards));
        StartBoards(boards, BoardImage());
        window_ = MakeWindow();
        window_->StartWindowThreads();
        ASSERT_TRUE(WaitForLinks(*window_));
        base_.BindMessages(window_->Messages().GetCodec(), window_->Messages().GetMap());
        MainDialogRequests::DialogSide side;
        side.ownBase = &base_;
        requests_ = std::make_unique<MainDialogRequests>(*window_, side);
        requests_->SetReapplyPrintSettings([] {});
        target_.requests = requests_.get();
        RegisterPages(registry_);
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
    RequestWindow target_;
    platform::ui::WindowHandle handle_ = 0;
    WizardPageRegistry registry_;
    bool cleanSave_ = true;
    std::unique_ptr<SetupWizardHost> host_;
};

}  // namespace quenlotest
