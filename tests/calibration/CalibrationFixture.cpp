#include "tests/calibration/CalibrationFixture.h"

#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "shell/MainDialogRequests.h"
#include "tests/boardlink/support/TestBoard.h"

using namespace platform::ui;

namespace calibration_test {

intptr_t RecordingDialog::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    requests.emplace_back(message, wParam, lParam);
    if (message == request::kHeadVoltages && wParam != 0) voltages.push_back(*reinterpret_cast<std::vector<int>*>(wParam));
    if (onRequest) onRequest(message, wParam);
    return 0;
}

size_t RecordingDialog::Count(uint32_t message) const {
    size_t n = 0;
    for (const Request& r : requests) n += std::get<0>(r) == message;
    return n;
}

std::vector<uint32_t> RecordingDialog::Messages() const {
    std::vector<uint32_t> out;
    for (const Request& r : requests) out.push_back(std::get<0>(r));
    return out;
}

void CalibrationTest::SetUp() {
    ProgramFolderTest::SetUp();
    messages_ = std::make_unique<MessageSet>(linktest::LoadBoardCodec());
    ASSERT_NE(messages_->GetCodec(), nullptr);
    for (int i = 0; i < 2; ++i) {
        boards_.push_back(std::make_unique<Cwinpcap>());
        boards_.back()->SetCodec(messages_->GetCodec());
    }
    mainHandle_ = loop_.RegisterWindow(&mainDialog_);
    mainDialog_.onRequest = [this](uint32_t message, uintptr_t) {
        if (message == request::kApplySettings) events_.push_back("1159");
    };
    RegisterCalibrationPages(registry_);
}

void CalibrationTest::TearDown() {
    loop_.UnregisterWindow(mainHandle_);
    ProgramFolderTest::TearDown();
}

void CalibrationTest::RegisterStandIns() {
    for (int page : {0, 1, 2, 3, 5}) {
        registry_.Register(page, [this, page](const CalibrationPageContext& context) {
            CalibrationPage out = MakeCalibrationPage(std::make_unique<StandInPage>(*context.loop));
            if (page == kCalibrationNozzleOmitPage) out.saveToJson = [this] { events_.push_back("save"); };
            return out;
        });
    }
}

CalibrationWizardHost::Sources CalibrationTest::Sources(DialogLanguage language) {
    CalibrationWizardHost::Sources s;
    s.loop = &loop_;
    s.mainDialog = mainHandle_;
    s.language = language;
    s.codec = messages_->GetCodec();
    s.messages = messages_->GetMap();
    s.modelHeadCount = [this] { return modelHeads_; };
    s.bandHeight = [] { return 800; };
    s.groupCount = [this] { return groupCount_; };
    s.dataSocketMap = [this] { return socketMap_; };
    s.boardHeadCounts = [this] { return headCounts_; };
    s.boards = [this] {
        std::vector<Cwinpcap*> out;
        for (auto& b : boards_) out.push_back(b.get());
        return out;
    };
    s.printing = [this] { return printing_; };
    return s;
}

void CalibrationTest::Tick(uint64_t ms) {
    clock_.Advance(ms);
    loop_.RunPending();
}

void CalibrationTest::SetEeprom(const char* field, double value) {
    messages_->GetCodec()->setValue(messages_->GetMap()->at(CMessageInfoBase::kEepromMessage), field, value);
}

double CalibrationTest::Eeprom(const char* field) const {
    return messages_->GetCodec()->getParmentValue(messages_->GetMap()->at(CMessageInfoBase::kEepromMessage), field);
}

std::vector<std::string> CalibrationTest::TakeChanged() {
    return messages_->GetCodec()->Getparmnames(CMessageInfoBase::kEepromMessage);
}

void CalibrationTest::SetPulseWidth(size_t board, int head, double width) {
    Cwinpcap& link = *boards_.at(board);
    messages_->GetCodec()->setValue(link.GetMessage("电压状态"), "PluseWidth" + std::to_string(head), width);
}

std::string CalibrationTest::Text(const Dialog& dialog, int id) const {
    return platform::Utf16ToUtf8(dialog.GetDlgItemText(id));
}

}  // namespace calibration_test
