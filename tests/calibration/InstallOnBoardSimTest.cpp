// The printer installation dialog against a simulated board: after Yes and the write request the
// board's EEPROM holds the shown left spacings on both sides; No leaves every byte as it was.
#include <gtest/gtest.h>

#include <memory>

#include "calibration/CPrinterInstallWnd.h"
#include "codec/Decode.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/MainDialogRequests.h"
#include "shell/ShellPrompts.h"
#include "tests/shell/EepromWriteBackFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Row = CHorizontalCalibrationGroup;

// The main dialog's write request: the changed names of the settings go to the board.
class WritingDialog : public MessageTarget {
public:
    explicit WritingDialog(std::function<void()> write) : write_(std::move(write)) {}
    intptr_t HandleMessage(uint32_t message, uintptr_t, intptr_t) override {
        if (message == request::kApplySettings) {
            ++writes;
            write_();
        }
        return 0;
    }
    int writes = 0;

private:
    std::function<void()> write_;
};

// Each test runs the dialog once and then judges the result by the bytes on the simulated board,
// not by the host's settings.
class InstallOnBoardSim : public writeback_test::EepromWriteBackTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoardWithSettings();
        hostCodec_->setValue(settings_, "m_print_vsd", 2);
        // Left values differ per row (1.0, 2.0, 3.0, 4.0) while the right ones are all 9.0, so a
        // right field that took over its left value is easy to tell.
        for (int i = 0; i < 4; ++i) {
            hostCodec_->setValue(settings_, CPrinterInstallWnd::LeftField(2, i), 1.0 + i);
            hostCodec_->setValue(settings_, CPrinterInstallWnd::RightField(2, i), 9.0);
        }
        // Takes the names changed by the seeding and drops them; the write request collects its
        // names with the same call and should find just the dialog's changes.
        hostCodec_->Getparmnames(writeback_test::kEepromMessage);
        SeedBoardAndStartWriter();
        prompts_ = std::make_unique<UiPrompts>(loop_, script_);
        shell::SetShellPrompts(prompts_.get());
        main_ = loop_.RegisterWindow(&dialog_);
    }
    void TearDown() override {
        loop_.UnregisterWindow(main_);
        shell::SetShellPrompts(nullptr);
        EepromWriteBackTest::TearDown();
    }
    void Run(int answer) {
        script_.AnswerMessageBox(answer);
        CPrinterInstallWnd install(loop_, 4);
        install.SetLanguage(DialogLanguage::English);
        install.SetRequestWindow(main_);
        install.BindMessages(hostCodec_.get(), &map_);
        // DoModal blocks until the dialog closes, so the input is posted first and runs inside the
        // modal loop. The answer to the message box is scripted even earlier, and install outlives
        // the lambda that refers to it.
        loop_.Post([&] {
            DialogInput(*install.Rows()[1]).EnterText(Row::IDC_EDIT, u"2.5");
            DialogInput(install).Click(IDOK);
        });
        install.DoModal();
    }
    // Decodes the board's current image into a separate message, so the value returned comes from
    // the board even if settings_ differs.
    double OnBoard(const std::string& field) {
        _Message* image = hostCodec_->create_msg_by_ShowName(writeback_test::kEepromMessage);
        const std::vector<uint8_t> bytes = BoardImage();
        EXPECT_EQ(hostCodec_->decode_msg(image, bytes.data(), bytes.size()), 0);
        return hostCodec_->getParmentValue(image, field);
    }

    PlainUiLoop loop_;
    ScriptedPrompts script_;
    std::unique_ptr<UiPrompts> prompts_;
    // The names are collected when the request arrives, not when the fixture is built.
    WritingDialog dialog_{[this] { WriteChanged(hostCodec_->Getparmnames(writeback_test::kEepromMessage)); }};
    WindowHandle main_ = 0;
};

TEST_F(InstallOnBoardSim, YesPutsTheShownLeftValuesOnBothSidesOfTheBoard) {
    Run(IDYES);
    EXPECT_EQ(dialog_.writes, 1);
    // Row 1 was seeded with 2.0 and typed over with 2.5; the other rows keep their seeds.
    const double want[4] = {1.0, 2.5, 3.0, 4.0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(OnBoard(CPrinterInstallWnd::LeftField(2, i)), want[i], 0.0002);
        EXPECT_NEAR(OnBoard(CPrinterInstallWnd::RightField(2, i)), want[i], 0.0002);
    }
}

// The typed 2.5 must be dropped too: no write request goes out and no byte differs.
TEST_F(InstallOnBoardSim, NoLeavesTheBoardAsItWas) {
    Run(IDNO);
    EXPECT_EQ(dialog_.writes, 0);
    EXPECT_TRUE(ChangedBoardBytes().empty());
}

}  // namespace
}  // namespace calibration_test
