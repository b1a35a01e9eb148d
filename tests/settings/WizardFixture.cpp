#include "tests/settings/WizardFixture.h"

#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "tests/boardlink/support/TestBoard.h"

using namespace platform::ui;

namespace wizard_test {

size_t RecordingDialog::Count(uint32_t message) const {
    size_t n = 0;
    for (const Request& r : requests) n += std::get<0>(r) == message;
    return n;
}

void WizardTest::SetUp() {
    ProgramFolderTest::SetUp();
    prompts_ = std::make_unique<UiPrompts>(loop_, script_);
    messages_ = std::make_unique<MessageSet>(linktest::LoadBoardCodec());
    ASSERT_NE(messages_->GetCodec(), nullptr);
    board_.SetCodec(messages_->GetCodec());
    mainHandle_ = loop_.RegisterWindow(&mainDialog_);
    RegisterSettingsPages(registry_);
}

void WizardTest::TearDown() {
    loop_.UnregisterWindow(mainHandle_);
    ProgramFolderTest::TearDown();
}

void WizardTest::RegisterStandIns() {
    for (int page : {0, 1, 3, 4, 5, 6, 7, 9, 10}) {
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

void WizardTest::Tick(uint64_t ms) {
    clock_.Advance(ms);
    loop_.RunPending();
}

void WizardTest::SetEeprom(const char* field, double value) {
    messages_->GetCodec()->setValue(messages_->GetMap()->at(CMessageInfoBase::kEepromMessage), field, value);
}

bool WizardTest::PageEnabled(const CConfigWnd& wizard, int page) const {
    Dialog* dialog = wizard.GetPage(page);
    if (dialog == nullptr) return false;
    if (page == CConfigWnd::kOtherPage || page == CConfigWnd::kSensorPage)
        return dialog->GetDlgItem(IDOK)->IsWindowEnabled();
    return dialog->GetDlgItem(StandInPage::kEditId)->IsWindowEnabled();
}

}  // namespace wizard_test

namespace wizard_test {

double WizardTest::Eeprom(const char* field) const {
    return messages_->GetCodec()->getParmentValue(messages_->GetMap()->at(CMessageInfoBase::kEepromMessage), field);
}

std::vector<std::string> WizardTest::TakeChanged() {
    return messages_->GetCodec()->Getparmnames(CMessageInfoBase::kEepromMessage);
}

std::string WizardTest::Text(const Dialog& page, int id) const { return platform::Utf16ToUtf8(page.GetDlgItemText(id)); }

std::vector<MessageBoxRequest> WizardTest::Boxes() const {
    std::vector<MessageBoxRequest> out;
    for (const auto& shown : script_.Shown())
        if (shown.kind == ShownPrompt::Kind::MessageBox) out.push_back(shown.box);
    return out;
}

}  // namespace wizard_test
