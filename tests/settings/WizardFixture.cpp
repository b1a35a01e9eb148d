/*
 * Supplies the wizard tests with prompts that record what they show, a board link using the
 * message codec, and the registry a host takes its pages from. SetUp() has to run before
 * Sources(), which hands out the prompts and pointers into the fixture, so a host must not outlive
 * the test object. Boxes() reads back the message boxes from the same script.
 */
#include "tests/settings/WizardFixture.h"


using namespace platform::ui;

namespace wizard_test {

void WizardTest::SetUp() {
    HeadlessPagesTest::SetUp();
    // A failed assertion in the base setup only returns from that function, so stop here before
    // using messages_.
    if (HasFatalFailure()) return;
    prompts_ = std::make_unique<UiPrompts>(loop_, script_);
    board_.SetCodec(messages_->GetCodec());
    RegisterSettingsPages(registry_);
}

void WizardTest::RegisterStandIns() {
    for (int page : {0, 1, 3, 4, 5, 6, 7, 9, 10}) {
        // The page number is captured by value because the factory runs after this loop has ended.
        registry_.Register(page, [this, page](const WizardPageContext& context) {
            WizardPage out = MakeWizardPage(std::make_unique<StandInPage>(*context.loop));
            if (page == CConfigWnd::kCleanPage) out.onShow = [this] { ++stepRefills_; };
            return out;
        });
    }
}

SetupWizardHost::Sources WizardTest::Sources(DialogLanguage language) {
    SetupWizardHost::Sources s;
    s.loop = &loop_;
    s.prompts = prompts_.get();
    s.mainDialog = mainHandle_;
    s.language = language;
    s.boards = [this] { return std::vector<Cwinpcap*>{&board_}; };
    s.codec = messages_->GetCodec();
    s.messages = messages_->GetMap();
    s.autoInkStack = &state_.autoInkStack;
    s.motionTest = &state_.motionTest;
    return s;
}

bool WizardTest::PageEnabled(const CConfigWnd& wizard, int page) const {
    Dialog* dialog = wizard.GetPage(page);
    if (dialog == nullptr) return false;
    // These two pages are judged by their OK button; any other page must be a StandInPage, whose
    // edit is looked up below.
    if (page == CConfigWnd::kOtherPage || page == CConfigWnd::kSensorPage)
        return dialog->GetDlgItem(IDOK)->IsWindowEnabled();
    return dialog->GetDlgItem(StandInPage::kEditId)->IsWindowEnabled();
}

}  // namespace wizard_test

namespace wizard_test {

std::vector<MessageBoxRequest> WizardTest::Boxes() const {
    std::vector<MessageBoxRequest> out;
    for (const auto& shown : script_.Shown())
        if (shown.kind == ShownPrompt::Kind::MessageBox) out.push_back(shown.box);
    return out;
}

}  // namespace wizard_test
