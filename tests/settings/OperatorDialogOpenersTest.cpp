// The openers of the operator dialogs: the voltage chosen reaches the heads' send on a worker,
// and a cancelled dialog sends nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "codec/Decode.h"
#include "platform/ui/DialogInput.h"
#include "settings/HeadVoltageDlg.h"
#include "settings/OperatorDialogOpeners.h"
#include "tests/settings/WizardFixture.h"

namespace wizard_test {
namespace {

using namespace platform::ui;

// Runs the dialog openers against the wizard fixture's message loop, with callbacks that record
// what would be sent to the heads. An opener call blocks until its dialog ends, so a test first
// posts the operator's answer to the loop and then opens the dialog, which processes the answer.
// Voltage is sent on another thread, and a test must call WaitVoltageSent before it looks at the
// record.
class Openers : public WizardTest {
protected:
    OperatorDialogOpeners::Sources Sources() {
        OperatorDialogOpeners::Sources s;
        s.loop = &loop_;
        s.mainDialog = mainHandle_;
        s.language = DialogLanguage::English;
        s.boards = [this] { return std::vector<Cwinpcap*>{&board_}; };
        s.codec = messages_->GetCodec();
        s.messages = messages_->GetMap();
        s.socketMap = [] { return std::vector<int>{0, 1}; };
        // Runs on the worker and writes both members without a lock. The tests read them only
        // after WaitVoltageSent, which is what keeps the two threads apart.
        s.applyVoltage = [this](double percent) {
            sent_.push_back(percent);
            sender_ = std::this_thread::get_id();
            return true;
        };
        return s;
    }
    void Answer(OperatorDialogOpeners& openers, const char16_t* typed, int button) {
        // The posted task runs once the dialog's own loop is turning, so Current is set by then.
        // It holds a reference to the openers object, which has to outlive the opening call. A
        // null text leaves the edit as it was loaded.
        loop_.Post([&openers, typed, button] {
            ASSERT_NE(openers.Current(), nullptr);
            DialogInput input(*openers.Current());
            if (typed)
                input.EnterText(CPrinterVoltageConfig::IDC_VOLTAGE, typed);
            input.Click(button);
        });
    }
    std::vector<double> sent_;
    std::thread::id sender_;
};

TEST_F(Openers, AcceptedVoltageIsSentOnAWorker) {
    // The stored voltage differs from the typed 50, so a result of 50 can only come from the edit.
    messages_->GetCodec()->setValue(board_.GetMessage("电压状态"), "PluseWidth0", 20);
    OperatorDialogOpeners openers(Sources());
    Answer(openers, u"50", IDOK);
    EXPECT_EQ(openers.OpenVoltageDialog(), 50);
    openers.WaitVoltageSent();
    ASSERT_EQ(sent_, std::vector<double>{50});
    EXPECT_NE(sender_, std::this_thread::get_id());
    // Once the dialog has closed, the openers must no longer hand out a pointer to it.
    EXPECT_EQ(openers.Current(), nullptr);
}

TEST_F(Openers, CancelSendsNothing) {
    OperatorDialogOpeners openers(Sources());
    Answer(openers, u"70", IDCANCEL);
    // A cancelled dialog returns -1 even though 70 had been typed.
    EXPECT_EQ(openers.OpenVoltageDialog(), -1);
    openers.WaitVoltageSent();
    EXPECT_TRUE(sent_.empty());
}

TEST_F(Openers, SprayIsSentWhenAcceptedOrWhenSettingsWaitToBeSent) {
    struct Case {
        int button;
        bool unsent;
        std::vector<double> sent;
    };
    messages_->GetCodec()->setValue(messages_->GetMap()->at("闪喷参数"), "printtime", 2);
    messages_->GetCodec()->setValue(messages_->GetMap()->at("闪喷参数"), "printcount", 100);
    // The message stores a period in seconds while the callback takes a frequency: 1 / 0.001 gives
    // the 1000 expected below.
    messages_->GetCodec()->setValue(messages_->GetMap()->at("闪喷参数"), "printperiod", 0.001);
    // OK sends the stored values. Cancel sends nothing by itself, but with unsent settings waiting
    // it still makes the call, with three zeros.
    for (const Case& c : {Case{IDOK, false, {2, 100, 1000}}, Case{IDCANCEL, false, {}}, Case{IDCANCEL, true, {0, 0, 0}}}) {
        SCOPED_TRACE(c.button);
        std::vector<double> sent;
        OperatorDialogOpeners::Sources s = Sources();
        // The callbacks refer to variables of this loop pass, which are declared before the
        // openers object and so outlive it.
        s.hasUnsentSettings = [&c] { return c.unsent; };
        s.sendSpray = [&sent](double seconds, double count, double hz) {
            sent = {seconds, count, hz};
            return true;
        };
        OperatorDialogOpeners openers(s);
        loop_.Post([&openers, &c] { DialogInput(*openers.Current()).Click(c.button); });
        openers.OpenSprayDialog();
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(Openers, TemperatureDialogEndsWithTheNewLimits) {
    int refreshed = 0;
    OperatorDialogOpeners::Sources s = Sources();
    s.modelHeadCount = [] { return 2; };
    s.headsPerBoard = [] { return std::vector<int>{2}; };
    s.refreshTemperatureLimits = [&refreshed] { ++refreshed; };
    OperatorDialogOpeners openers(s);
    // Closing without an edit is enough: the limits are refreshed once, whenever the dialog ends
    // this way.
    loop_.Post([&openers] { DialogInput(*openers.Current()).Close(); });
    openers.OpenTemperatureDialog();
    EXPECT_EQ(refreshed, 1);
}

}  // namespace
}  // namespace wizard_test
