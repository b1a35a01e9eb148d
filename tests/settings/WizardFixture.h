#pragma once
// The setup wizard on a headless loop with a fake clock: the board codec's messages, one board
// link (no board behind it), a recording main dialog and stand-ins for the pages of later folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MachineState.h"
#include "platform/ui/ScriptedPrompts.h"
#include "settings/CConfigWnd.h"
#include "settings/SetupWizardHost.h"
#include "tests/settings/HeadlessPagesFixture.h"

namespace wizard_test {

using pagetest::RecordingDialog;
using pagetest::Request;
using pagetest::StandInPage;

class WizardTest : public pagetest::HeadlessPagesTest {
protected:
    void SetUp() override;

    // Stand-ins for pages 0, 1, 3 to 7, 9 and 10; page 3 counts its step-list refills.
    void RegisterStandIns();
    SetupWizardHost::Sources Sources(platform::ui::DialogLanguage language);
    // Advances the fake clock and runs what is due.
    void Tick(uint64_t ms = CConfigWnd::kTimerMs) { AdvanceClock(ms); }
    bool PageEnabled(const CConfigWnd& wizard, int page) const;
    // A page made as the wizard makes it: the board, the main dialog and the codec lent, then
    // its window in the language.
    template <class Page>
    void Bind(Page& page, platform::ui::DialogLanguage language, bool withBoard = true) {
        page.SetLanguage(language);
        page.SetBoards(withBoard ? std::vector<Cwinpcap*>{&board_} : std::vector<Cwinpcap*>{});
        page.SetOwnerWindow(mainHandle_);
        page.BindMessages(messages_->GetCodec(), messages_->GetMap());
        ASSERT_TRUE(page.Create());
    }
    std::vector<platform::ui::MessageBoxRequest> Boxes() const;

    platform::ui::ScriptedPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    Cwinpcap board_;
    MachineState state_;
    WizardPageRegistry registry_;
    int stepRefills_ = 0;
};

}  // namespace wizard_test
