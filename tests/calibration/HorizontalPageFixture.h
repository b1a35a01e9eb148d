/*
 * Runs calibration pages on the fixture's loop with message boxes served from a script. Setting up
 * installs one shell-wide prompts object over that script and seeds three settings; tearing down
 * removes the prompts again. Pages come from a factory that wires them to the fixture's window,
 * codec and map before creating them, and tests then read back which boxes appeared.
 */
#pragma once
// The horizontal and colour calibration pages on the headless loop: made as the wizard makes them
// (request window, codec, group count), message boxes answered by a script.
#include <memory>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/ShellPrompts.h"
#include "tests/calibration/CalibrationFixture.h"

namespace calibration_test {

class HorizontalPageTest : public CalibrationTest {
protected:
    void SetUp() override {
        CalibrationTest::SetUp();
        prompts_ = std::make_unique<platform::ui::UiPrompts>(loop_, script_);
        shell::SetShellPrompts(prompts_.get());
        SetEeprom("m_x_print_Resolution", 1);  // 720 dpi
        SetEeprom("m_print_vsd", 1);
        SetEeprom("m_print_speed", 2);
        // Drops the names changed by the seeding, so a test sees just its own changes.
        TakeChanged();
    }
    void TearDown() override {
        // The shell holds a raw pointer, so it is cleared while prompts_ still exists.
        shell::SetShellPrompts(nullptr);
        CalibrationTest::TearDown();
    }
    template <class Page, class... Args>
    std::unique_ptr<Page> Make(platform::ui::DialogLanguage language, Args&&... args) {
        auto page = std::make_unique<Page>(loop_, std::forward<Args>(args)...);
        page->SetLanguage(language);
        page->SetRequestWindow(mainHandle_);
        page->BindMessages(messages_->GetCodec(), messages_->GetMap());
        page->SetGroupCount(groupCount_);
        EXPECT_TRUE(page->Create());
        return page;
    }
    size_t BoxesShown() const { return script_.Shown().size(); }
    std::u16string LastBoxText() const {
        const auto shown = script_.Shown();
        return shown.empty() ? std::u16string() : shown.back().box.text;
    }

    // Declared before prompts_, which is built over it and so must be destroyed first.
    platform::ui::ScriptedPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
};

}  // namespace calibration_test
