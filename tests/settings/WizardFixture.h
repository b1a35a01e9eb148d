#pragma once
// The setup wizard on a headless loop with a fake clock: the board codec's messages, one board
// link (no board behind it), a recording main dialog and stand-ins for the pages of later folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/motion/MachineState.h"
#include "boardlink/store/MessageSet.h"
#include "platform/os/Clock.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "settings/CConfigWnd.h"
#include "settings/SetupWizardHost.h"
#include "tests/common/ProgramFolderFixture.h"

namespace wizard_test {

using Request = std::tuple<uint32_t, uintptr_t, intptr_t>;

// The main dialog as the wizard sees it: every request recorded, 0 answered.
class RecordingDialog : public platform::ui::MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        requests.emplace_back(message, wParam, lParam);
        if (onRequest) onRequest(message);
        return 0;
    }
    size_t Count(uint32_t message) const;
    std::vector<Request> requests;
    std::function<void(uint32_t)> onRequest;
};

// A page of a later folder: template 9002 with its edit registered as the page's control.
class StandInPage : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kEditId = 1200;
    explicit StandInPage(platform::ui::UiLoop& loop) : Dialog(loop, 9002) {}
    bool OnInitDialog() override {
        RegisterControl(GetDlgItem(kEditId));
        return true;
    }
    void OnOK() override {}
    void OnCancel() override {}
};

class WizardTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stand-ins for pages 0, 1, 3 to 7, 9 and 10; page 3 counts its step-list refills.
    void RegisterStandIns();
    SetupWizardHost::Sources Sources(platform::ui::DialogLanguage language);
    // Advances the fake clock and runs what is due.
    void Tick(uint64_t ms = CConfigWnd::kTimerMs);
    void SetEeprom(const char* field, double value);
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
    double Eeprom(const char* field) const;
    // The changed names of "EEPROM设置" the codec holds (taken).
    std::vector<std::string> TakeChanged();
    std::string Text(const platform::ui::Dialog& page, int id) const;
    std::vector<platform::ui::MessageBoxRequest> Boxes() const;

    platform::FakeClock clock_{1000};
    platform::ScopedClock scopedClock_{clock_};
    platform::ui::PlainUiLoop loop_{&clock_};
    platform::ui::ScriptedPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<MessageSet> messages_;
    Cwinpcap board_;
    MachineState state_;
    RecordingDialog mainDialog_;
    platform::ui::WindowHandle mainHandle_ = 0;
    WizardPageRegistry registry_;
    int stepRefills_ = 0;
};

}  // namespace wizard_test
