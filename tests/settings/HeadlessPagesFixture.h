#pragma once
// Wizard pages on a headless loop with a fake clock: the board codec's messages and a recording
// main dialog. The setup wizard's and the calibration wizard's fixtures build on it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "platform/os/Clock.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/PlainUiLoop.h"
#include "shell/CMessageInfoBase.h"
#include "shell/MainDialogRequests.h"
#include "tests/boardlink/support/TestBoard.h"
#include "tests/common/ProgramFolderFixture.h"

namespace pagetest {

using Request = std::tuple<uint32_t, uintptr_t, intptr_t>;

// The main dialog as the pages see it: every request recorded (1186 with its vector), 0 answered.
class RecordingDialog : public platform::ui::MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        requests.emplace_back(message, wParam, lParam);
        if (message == request::kHeadVoltages && wParam != 0)
            voltages.push_back(*reinterpret_cast<std::vector<int>*>(wParam));
        if (onRequest) onRequest(message, wParam);
        return 0;
    }
    size_t Count(uint32_t message) const {
        size_t n = 0;
        for (const Request& r : requests) n += std::get<0>(r) == message;
        return n;
    }
    std::vector<uint32_t> Messages() const {
        std::vector<uint32_t> out;
        for (const Request& r : requests) out.push_back(std::get<0>(r));
        return out;
    }
    std::vector<Request> requests;
    std::vector<std::vector<int>> voltages;  // the vectors of 1186, copied during the call
    std::function<void(uint32_t, uintptr_t)> onRequest;
};

// A page of another folder: template 9002 with its edit registered as the page's control.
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

class HeadlessPagesTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        messages_ = std::make_unique<MessageSet>(linktest::LoadBoardCodec());
        ASSERT_NE(messages_->GetCodec(), nullptr);
        mainHandle_ = loop_.RegisterWindow(&mainDialog_);
    }
    void TearDown() override {
        loop_.UnregisterWindow(mainHandle_);
        ProgramFolderTest::TearDown();
    }

    // Advances the fake clock and runs what is due.
    void AdvanceClock(uint64_t ms) {
        clock_.Advance(ms);
        loop_.RunPending();
    }
    void SetEeprom(const char* field, double value) {
        messages_->GetCodec()->setValue(messages_->GetMap()->at(CMessageInfoBase::kEepromMessage), field, value);
    }
    double Eeprom(const char* field) const {
        return messages_->GetCodec()->getParmentValue(messages_->GetMap()->at(CMessageInfoBase::kEepromMessage),
                                                      field);
    }
    // The changed names of "EEPROM设置" the codec holds (taken).
    std::vector<std::string> TakeChanged() {
        return messages_->GetCodec()->Getparmnames(CMessageInfoBase::kEepromMessage);
    }
    std::string Text(const platform::ui::Dialog& dialog, int id) const {
        return platform::Utf16ToUtf8(dialog.GetDlgItemText(id));
    }

    platform::FakeClock clock_{1000};
    platform::ScopedClock scopedClock_{clock_};
    platform::ui::PlainUiLoop loop_{&clock_};
    std::unique_ptr<MessageSet> messages_;
    RecordingDialog mainDialog_;
    platform::ui::WindowHandle mainHandle_ = 0;
};

}  // namespace pagetest
