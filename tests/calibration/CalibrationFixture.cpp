/*
 * Builds what the calibration tests share: two unconnected board links on one codec, a main dialog
 * that records apply requests, and a registry with the real pages. RegisterStandIns then puts
 * simple pages on some numbers, and Sources hands the wizard callbacks into the fixture.
 */
#include "tests/calibration/CalibrationFixture.h"

#include "codec/Decode.h"
#include "shell/MainDialogRequests.h"

using namespace platform::ui;

namespace calibration_test {

void CalibrationTest::SetUp() {
    HeadlessPagesTest::SetUp();
    // A fatal failure in the base SetUp ends only that function, so it has to be checked here
    // before its objects are used.
    if (HasFatalFailure()) return;
    for (int i = 0; i < 2; ++i) {
        boards_.push_back(std::make_unique<Cwinpcap>());
        boards_.back()->SetCodec(messages_->GetCodec());
    }
    mainDialog_.onRequest = [this](uint32_t message, uintptr_t) {
        if (message == request::kApplySettings) events_.push_back("1159");
    };
    RegisterCalibrationPages(registry_);
}

void CalibrationTest::RegisterStandIns() {
    for (int page : {0, 1, 2, 3, 5}) {
        // The page number is captured by value because the factory runs later, when the wizard
        // makes the page.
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
    // The callbacks read the members at each call, so a test can change them while the wizard is
    // open. The fixture must outlive the host.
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

void CalibrationTest::SetPulseWidth(size_t board, int head, double width) {
    Cwinpcap& link = *boards_.at(board);
    // Writes straight into the link's stored message; no frame is sent. A board index out of range
    // throws.
    messages_->GetCodec()->setValue(link.GetMessage("电压状态"), "PluseWidth" + std::to_string(head), width);
}

}  // namespace calibration_test
