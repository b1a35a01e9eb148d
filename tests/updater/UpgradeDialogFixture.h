/*
 * Drives the dialog from the test thread by sending each access to the UI loop and waiting for the
 * result. A test calls Open, sets a path, presses start through StartAndWait, then reads the
 * status, boxes and counters. The bindings hand the dialog pointers to fixture members and
 * callbacks that only count, so those members must outlive it.
 */
#pragma once
// The upgrade dialog on a UI thread of its own, over one simulated board, with scripted prompts
// and file dialogs; the test body plays the operator.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/ProcessExit.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UiThread.h"
#include "tests/boardlink/support/BoardSimLink.h"
#include "updater/CBoardUpgradeDlg.h"

class UpgradeDialogTest : public simlink::BoardSimLinkTest {
protected:
    void SetUp() override
    {
        BoardSimLinkTest::SetUp();
        prompts_ = std::make_unique<platform::ui::UiPrompts>(ui_.Loop(), script_);
        // The earlier service is kept so that TearDown can put it back for later tests.
        previousFiles_ = SetFilePromptService(&files_);
    }
    void TearDown() override
    {
        if (dialog_) {
            // The wait is on the test thread, before the dialog goes: workers send it messages,
            // and waiting inside the UI loop would block their handling. A test that never opened
            // the dialog skips all this.
            dialog_->WaitForWorkers(60000);
            ui_.Loop().Send([this] {
                dialog_->DestroyWindow();
                dialog_.reset();
            });
        }
        SetFilePromptService(previousFiles_);
        BoardSimLinkTest::TearDown();
    }
    // The board link started with `config`, the dialog made and shown on the UI thread.
    void Open(BoardSimConfig config = DefaultConfig(), int boards = 1)
    {
        StartBoard(config);
        link_.SendStartPrintMessage();
        // The header type reading back as configured shows that the board's parameters have
        // arrived before the dialog is made.
        ASSERT_TRUE(simlink::Eventually([&] { return link_.GetParamValue("头板信息", "HeaderType") == config.headerType; }));
        // With boards above 1 the same link is repeated: 3 gives three entries that all reach the
        // one simulated board.
        boards_.assign(size_t(boards), &link_);
        BoardUpgradeBindings b;
        b.boards = &boards_;
        b.isPrinting = [this] { return printing_.load(); };
        b.clearWavesVerified = [this] { ++wavesUnverified_; };
        b.recheckWaveforms = [this] { ++rechecks_; };
        b.prompts = prompts_.get();
        b.software.closeSteps = [this] { ++closeSteps_; };
        b.software.startUpdateTool = [](int* error) {
            *error = 2;  // as a missing program
            return false;
        };
        // Called after the defaults are set and before the dialog copies them, so an override can
        // replace any binding.
        Bind(b);
        ui_.Loop().Send([this, b] {
            dialog_ = std::make_unique<CBoardUpgradeDlg>(ui_.Loop(), b);
            dialog_->Create();
            dialog_->ShowWindow(platform::ui::SW_SHOW);
        });
    }
    virtual void Bind(BoardUpgradeBindings&) {}

    template <class F>
    auto OnUi(F f)
    {
        // The result is filled in by reference, which relies on Send returning only after f has
        // run. f must return a default-constructible value; work without a result uses Send
        // directly.
        decltype(f()) result{};
        ui_.Loop().Send([&] { result = f(); });
        return result;
    }
    bool Click(int id)
    {
        return OnUi([&] { return platform::ui::DialogInput(*dialog_).Click(id); });
    }
    void SetPath(const std::string& path)
    {
        ui_.Loop().Send([&] { dialog_->SetDlgItemText(CBoardUpgradeDlg::IDC_PATH, platform::Utf8ToUtf16(path)); });
    }
    std::string Status()
    {
        return OnUi([&] { return platform::Utf16ToUtf8(dialog_->GetDlgItemText(CBoardUpgradeDlg::IDC_STATUS)); });
    }
    bool Visible(int id)
    {
        return OnUi([&] { return dialog_->GetDlgItem(id)->IsWindowVisible(); });
    }
    bool StartEnabled()
    {
        return OnUi([&] { return dialog_->GetDlgItem(CBoardUpgradeDlg::IDC_START)->IsWindowEnabled(); });
    }
    // Runs the start button and waits for its worker and the next timer tick.
    void StartAndWait()
    {
        ASSERT_TRUE(Click(CBoardUpgradeDlg::IDC_START));
        ASSERT_TRUE(dialog_->WaitForWorkers(60000));
        // The busy state can outlast the worker, so it is polled until it clears. A failed ASSERT
        // here leaves only this helper, and the test body carries on.
        ASSERT_TRUE(simlink::Eventually([&] { return !OnUi([&] { return dialog_->IsBusy(); }); }));
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& p : script_.Shown())
            if (p.kind == platform::ui::ShownPrompt::Kind::MessageBox) out.push_back(platform::Utf16ToUtf8(p.box.text));
        return out;
    }

    // Members are destroyed in reverse order, so the loop and script outlive the prompts built on
    // them, and the board list outlives the dialog that points to it.
    platform::ui::UiThread ui_;
    platform::ui::ScriptedPrompts script_;
    ScriptedFilePrompts files_;
    FilePromptService* previousFiles_ = nullptr;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::vector<Cwinpcap*> boards_;
    std::unique_ptr<CBoardUpgradeDlg> dialog_;
    std::atomic<bool> printing_{false};
    std::atomic<int> wavesUnverified_{0};
    std::atomic<int> rechecks_{0};
    std::atomic<int> closeSteps_{0};
};
