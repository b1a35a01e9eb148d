#pragma once
// The calibration wizard of a main window over simulated boards, its requests going through the
// main dialog's request table with the program's pattern printing, as the program wires them;
// every request on the way is recorded. Pattern prints run as calibration jobs on the board.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calibration/CalibrationPages.h"
#include "calibration/CalibrationWizardHost.h"
#include "patterns/PatternPrinting.h"
#include "platform/ui/DialogInput.h"
#include "shell/CMessageInfoBase.h"
#include "shell/MainDialogRequests.h"
#include "tests/mainwindow/WholeJobRig.h"
#include "tests/settings/WizardOnWindowFixture.h"

namespace quenlotest {

class CalibrationWizardOnWindow : public WholeJobRig {
protected:
    // The pages the wizard makes; the program's own pages by default.
    virtual void RegisterPages(CalibrationPageRegistry& registry) { RegisterCalibrationPages(registry); }

    // The window on one board of the printer type, its head groups as the start-up read leaves
    // them, and the wizard open on its first page.
    void OpenWizard(const std::string& printerType) {
        ASSERT_TRUE(StartJobWindow(1, printerType));
        ASSERT_TRUE(ApplyWorkPrinterSettingsOnceHeadsReported());
        base_.BindMessages(window_->Messages().GetCodec(), window_->Messages().GetMap());
        MainDialogRequests::DialogSide side;
        side.ownBase = &base_;
        requests_ = std::make_unique<MainDialogRequests>(*window_, side);
        requests_->SetReapplyPrintSettings([] {});
        patterns_ = std::make_unique<PatternPrinting>(*window_, *requests_);
        recorder_.requests = requests_.get();
        RegisterPages(registry_);
        ASSERT_TRUE(ui_->Loop().Send([this] {
            handle_ = ui_->Loop().RegisterWindow(&recorder_);
            host_ = std::make_unique<CalibrationWizardHost>(
                CalibrationWizardHost::FromWindow(*window_, ui_->Loop(), handle_), registry_);
            host_->RegisterRequests(*requests_);
            host_->ShowCalibrationWnd();
        }));
    }
    void TearDown() override {
        ui_->Loop().Send([this] {
            host_.reset();
            if (handle_ != 0) ui_->Loop().UnregisterWindow(handle_);
        });
        patterns_.reset();
        requests_.reset();
        WholeJobRig::TearDown();
    }
    // On the UI thread: the wizard's button of the page, then the page it made (null if none).
    template <class Page>
    Page* ShowPage(int page) {
        Page* made = nullptr;
        EXPECT_TRUE(ui_->Loop().Send([&] {
            CCalibrationMfcWnd& wizard = *host_->Wizard();
            EXPECT_TRUE(platform::ui::DialogInput(wizard).Click(CCalibrationMfcWnd::kPageButtons[size_t(page)]));
            made = dynamic_cast<Page*>(wizard.GetPage(page));
        }));
        return made;
    }
    // The pattern a click started runs as the `jobs`-th job to its end on the board.
    bool PatternJobEnds(int jobs) {
        if (!Eventually([&] { return window_->RipQueue().GetPendingCount() > 0; }, 60)) return false;
        if (!ui_->Loop().Send([&] { window_->Dispatcher().TimerSecondHalf(); })) return false;
        return JobEnds(jobs, 120);
    }

    CMessageInfoBase base_;
    std::unique_ptr<MainDialogRequests> requests_;
    std::unique_ptr<PatternPrinting> patterns_;
    RecordingRequestWindow recorder_;
    platform::ui::WindowHandle handle_ = 0;
    CalibrationPageRegistry registry_;
    std::unique_ptr<CalibrationWizardHost> host_;
};

}  // namespace quenlotest
