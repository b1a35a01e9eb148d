// The move test page against a main dialog that keeps a grating: the motor defaults, the move
// request, the position reading, the platform width, and the gear-ratio calibration with its
// ratios, its grating error and stalled move (both putting the old ratio back), and its worker
// leaving the UI thread free.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "calibration/CMoveTestDlg.h"
#include "codec/Decode.h"
#include "common/LangText.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/MainDialogRequests.h"
#include "tests/calibration/CalibrationFixture.h"

namespace calibration_test {
namespace {

using namespace platform::ui;
using Page = CMoveTestDlg;

// The fixture plays the main dialog for the page. Requests from the page reach OnMainDialog, which
// changes the same board state message the page reads, so a carriage move shows up as a new Pose
// without a board. Tests set the behaviour through countsPerPulse_ and stall_, then check the
// recorded moves, ratio writes and stops.
class MoveTestPageTest : public CalibrationTest {
protected:
    void SetUp() override {
        CalibrationTest::SetUp();
        // The handler captures this and works on the fixture's own records, so it belongs to one
        // test's fixture and is installed anew in each SetUp.
        mainDialog_.onRequest = [this](uint32_t message, uintptr_t wParam) { OnMainDialog(message, wParam); };
    }
    void TearDown() override {
        // MakePage changes this global, so it is put back here; otherwise a page made in English
        // would leave its language to the next test in the process.
        g_englishMode = false;
        CalibrationTest::TearDown();
    }
    // Sets the global language flag and the page's own language together, so both agree before
    // Create builds the controls. Settings and state that a test wants shown on opening must be in
    // the messages before this call, as the fields are filled from them.
    std::unique_ptr<Page> MakePage(DialogLanguage language = DialogLanguage::English) {
        g_englishMode = language == DialogLanguage::English;
        auto page = std::make_unique<Page>(loop_);
        page->SetLanguage(language);
        page->SetRequestWindow(mainHandle_);
        page->BindMessages(messages_->GetCodec(), messages_->GetMap());
        page->SetPrompts(&prompts_);
        // The requested time is ignored and 200 microseconds are slept instead, so the
        // calibration's waits poll quickly in real time. How long a move may take is decided by
        // the test clock, which Tick moves forward.
        page->SetSleep([](int) { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
        EXPECT_TRUE(page->Create());
        return page;
    }
    // Writes into the message that MakePage binds to the page, so the page sees the new value at
    // its next reading, as if the board had reported it.
    void SetState(const char* field, double value) {
        messages_->GetCodec()->setValue(messages_->GetMap()->at(CMessageInfoBase::kBoardStateMessage), field, value);
    }
    double State(const char* field) const {
        return messages_->GetCodec()->getParmentValue(messages_->GetMap()->at(CMessageInfoBase::kBoardStateMessage), field);
    }
    // The main dialog: a carriage move advances the grating by its pulses x counts per pulse,
    // scaled by the board's ratio (the last one 1169 wrote).
    void OnMainDialog(uint32_t message, uintptr_t wParam) {
        if (message == request::kApplySettings) events_.push_back("1159");
        // Records the ratio the settings hold at the moment of the request, which is the value
        // such a write would carry. The order of the entries is therefore the order in which
        // ratios reached the board.
        if (message == request::kWriteNamedParameter) boardRatios_.push_back(Eeprom("gear_ratio"));
        // Stops are handled before the move branch and return, because they come under the same
        // request number. They never enter moves_, so its size counts real moves. The recorded
        // size places the stop between ratio writes: 1 means after the first write and before the
        // second.
        if (message == request::kManualMove && reinterpret_cast<const MotorMoveRequest*>(wParam)->stop) {
            // A stop: the motor is still (a stalled one too), in order with the ratio writes.
            stopsBeforeRatios_.push_back(boardRatios_.size());
            SetState("PWMxx_Complete", 0);
            return;
        }
        if (message == request::kManualMove) {
            // The request arrives as a pointer in wParam, so it is copied here for the test to
            // examine after the sender has gone on.
            moves_.push_back(*reinterpret_cast<const MotorMoveRequest*>(wParam));
            if (stall_) {
                // A stalled move leaves the motor marked as running and Pose unchanged; within
                // this handler a stop request is what clears the mark.
                SetState("PWMxx_Complete", 1);
                return;
            }
            const MotorMoveRequest& m = moves_.back();
            // Before any ratio write the scale is 65536 / 65536, that is 1.
            const double ratio = boardRatios_.empty() ? 65536 : boardRatios_.back();
            const double sign = m.direction == 1 ? 1 : -1;
            // The move completes at once. With 0.5 counts per pulse and ratio 65536, 1000 pulses
            // forward from 0 give Pose 500, and 30000 more give 15500. Direction 1 counts up, any
            // other value counts down.
            SetState("Pose", State("Pose") + sign * m.moven * countsPerPulse_ * ratio / 65536);
        }
    }
    // Runs the UI loop on the test's thread, since work posted by the calibration worker waits
    // there until someone runs it. The condition is tested after each round, and false comes back
    // after maxMs rounds. A round sleeps at least 1 ms, so the real limit can be longer than
    // maxMs.
    bool Pump(const std::function<bool()>& done, int maxMs = 10000) {
        for (int i = 0; i < maxMs; ++i) {
            loop_.RunPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::string Shown(size_t i) const {
        const auto shown = script_.Shown();
        // An index past the last box gives an empty text, so a missing box fails the comparison
        // instead of reading outside the list.
        return i < shown.size() ? platform::Utf16ToUtf8(shown[i].box.text) : "";
    }

    ScriptedPrompts script_;
    // Built from script_, so it must stay declared after it: members are initialised in order of
    // declaration.
    UiPrompts prompts_{loop_, script_};
    std::vector<MotorMoveRequest> moves_;
    std::vector<double> boardRatios_;
    std::vector<size_t> stopsBeforeRatios_;  // for each stop, the ratio writes before it
    double countsPerPulse_ = 1;
    bool stall_ = false;
};

TEST_F(MoveTestPageTest, MotorDefaultsFollowTheMotorInBothLanguages) {
    struct Case {
        DialogLanguage language;
        const char* up;
        const char* down;
    };
    for (const Case& c : {Case{DialogLanguage::English, "Upward", "Downward"}, Case{DialogLanguage::Chinese, "向上", "向下"}}) {
        auto page = MakePage(c.language);
        EXPECT_EQ(Text(*page, Page::IDC_DIRECTION1), c.language == DialogLanguage::English ? "Destination" : "终点方向");
        EXPECT_EQ(Text(*page, Page::IDC_MAX_SPEED), "10000");
        DialogInput input(*page);
        ASSERT_TRUE(input.SelectItem(Page::IDC_MOTOR, 3));
        const std::vector<std::string> z{c.up, c.down, "1000", "50", "500", "0.4"};
        const auto shown = [&] {
            return std::vector<std::string>{Text(*page, Page::IDC_DIRECTION1), Text(*page, Page::IDC_DIRECTION0),
                                            Text(*page, Page::IDC_MAX_SPEED),  Text(*page, Page::IDC_MIN_SPEED),
                                            Text(*page, Page::IDC_PULSES),     Text(*page, Page::IDC_ACC_TIME)};
        };
        EXPECT_EQ(shown(), z);
        // The fields still hold the values of the motor chosen before, which shows that a motor
        // without defaults leaves them alone instead of clearing them.
        ASSERT_TRUE(input.SelectItem(Page::IDC_MOTOR, 4));
        EXPECT_EQ(shown(), z) << "M4 has no defaults";
    }
}

// The first click sends the page as it opens and the second sends it after edits, so the two
// recorded moves show both the defaults and the fields being read. Typed pulses lose their
// fraction: 1234.9 is sent as 1234.
TEST_F(MoveTestPageTest, MoveSendsTheRequestOfThePage) {
    auto page = MakePage();
    DialogInput input(*page);
    ASSERT_TRUE(input.Click(Page::IDC_MOVE));
    ASSERT_TRUE(input.CheckButton(Page::IDC_DIRECTION0, 1));
    ASSERT_TRUE(input.SelectItem(Page::IDC_MOTOR, 2));
    ASSERT_TRUE(input.EnterText(Page::IDC_PULSES, u"1234.9"));
    ASSERT_TRUE(input.Click(Page::IDC_MOVE));
    ASSERT_EQ(moves_.size(), 2u);
    EXPECT_EQ(std::get<2>(mainDialog_.requests.at(0)), 0) << "lParam 0: the carriage question is asked";
    const MotorMoveRequest& x = moves_[0];
    EXPECT_EQ(std::make_tuple(x.motorid, x.direction, x.maxspeed, x.minspeed, x.moven, x.acctime),
              std::make_tuple(1, 1, 10000, 50, 10000, 0.4));
    EXPECT_EQ(std::make_tuple(moves_[1].motorid, moves_[1].direction, moves_[1].moven), std::make_tuple(2, 0, 1234));
}

// Each click moves the current reading to the previous field and reads Pose again. The page opens
// at 1000, the first click reads 1000 once more, and the second reads 1500, leaving a difference
// of 500.
TEST_F(MoveTestPageTest, GetPositionShowsTheDifference) {
    SetState("Pose", 1000);
    auto page = MakePage();
    EXPECT_EQ(Text(*page, Page::IDC_CURRENT), "1000");
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_GET_POSITION));
    SetState("Pose", 1500);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_GET_POSITION));
    EXPECT_EQ(Text(*page, Page::IDC_PREVIOUS), "1000");
    EXPECT_EQ(Text(*page, Page::IDC_CURRENT), "1500");
    EXPECT_EQ(Text(*page, Page::IDC_DIFFERENCE), "500");
}

// The field shows whole millimetres, so converting it back would alter a stored width nobody
// touched. The first two rows check that OK leaves the stored value, including 0, when nothing was
// typed; the third checks that a typed width is converted.
TEST_F(MoveTestPageTest, OkStoresThePlatformWidthOnlyWhenEnteredOrTakenFromThePosition) {
    struct Case {
        double stored;     // terminal_position
        const char* typed;  // nullptr: left as shown
        double after;
    };
    const Case cases[] = {
        {170000, nullptr, 170000},  // 5997.2 mm shown as 5997 would store 169995
        {0, nullptr, 0},            // shown as the 1800 mm default
        {170000, "5000", 141733},   // 5000 mm at 720 dpi
    };
    for (const Case& c : cases) {
        SetEeprom("m_x_resolution", 1);
        SetEeprom("terminal_position", c.stored);
        auto page = MakePage();
        if (c.typed != nullptr) {
            ASSERT_TRUE(DialogInput(*page).EnterText(Page::IDC_PLATFORM, platform::Utf8ToUtf16(c.typed)));
        }
        ASSERT_TRUE(DialogInput(*page).Click(IDOK));
        EXPECT_EQ(Eeprom("terminal_position"), c.after) << c.stored;
    }
}

// Taking the position stores the raw 72000 in the settings at once, but the request to apply them
// waits for OK. OK then converts the shown millimetres: 2541 / 25.4 x 720 is about 72028.3, and
// 72029 is stored, so the value differs from the position taken.
TEST_F(MoveTestPageTest, PlatformWidthFromThePositionAndBack) {
    SetEeprom("m_x_resolution", 1);
    SetEeprom("terminal_position", 0);
    auto page = MakePage();
    EXPECT_EQ(Text(*page, Page::IDC_PLATFORM), "1800");
    SetState("Pose", 72000);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_USE_CURRENT));
    EXPECT_EQ(Text(*page, Page::IDC_PLATFORM), "2541");
    EXPECT_EQ(Eeprom("terminal_position"), 72000);
    EXPECT_TRUE(events_.empty()) << "nothing sent before OK";
    ASSERT_TRUE(DialogInput(*page).Click(IDOK));
    EXPECT_EQ(Eeprom("terminal_position"), 72029);
    EXPECT_EQ(events_, std::vector<std::string>{"1159"});

    SetEeprom("terminal_position", 50800);
    auto again = MakePage();
    EXPECT_EQ(Text(*again, Page::IDC_PLATFORM), "1792");  // 50800 / 720 x 25.4
}

// The expected ratio is 65536 x 30000 / (end - start): 30000 counts give 65536 and 15000 give
// 131072. In the last row the first move ends at 0.17 counts and the second at 5.17, read as 0 and
// 5, which is reported as a grating error and keeps 70000.
TEST_F(MoveTestPageTest, GearRatioFromTheGrating) {
    struct Case {
        double countsPerPulse;
        int64_t start, end;
        GearRatioResult::Outcome outcome;
        double stored;
        const char* box;
    };
    const Case cases[] = {
        {1, 1000, 31000, GearRatioResult::Calibrated, 65536, "Gear set success"},
        {0.5, 500, 15500, GearRatioResult::Calibrated, 131072, "Gear set success"},
        {5.0 / 30000, 0, 5, GearRatioResult::GratingError, 70000,
         "Grating value error, please check the grating or grating read head.Please recalibrate the gear ratio, do "
         "not power off!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countsPerPulse);
        // The cases share one fixture, so position, ratio and records are reset before the page is
        // made. The list of shown boxes keeps growing, which is why the checks below count from
        // its size at the start of the run.
        SetState("Pose", 0);
        SetEeprom("gear_ratio", 70000);
        countsPerPulse_ = c.countsPerPulse;
        boardRatios_.clear();
        moves_.clear();
        mainDialog_.requests.clear();
        auto page = MakePage();
        EXPECT_EQ(Text(*page, Page::IDC_GEAR), "70000");
        TakeChanged();
        script_.AnswerMessageBox(IDYES);
        const size_t boxes = script_.Shown().size();
        ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_SET_GEAR));
        // The click returns while the calibration is still running on its worker; the loop has to
        // be pumped here for it to finish, and the result is read after that.
        ASSERT_TRUE(Pump([&] { return !page->IsCalibrating(); }));
        const GearRatioResult& r = page->LastCalibration();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(Eeprom("gear_ratio"), c.stored);
        EXPECT_EQ(Text(*page, Page::IDC_GEAR), std::to_string(int(c.stored)));
        ASSERT_EQ(moves_.size(), 2u);
        EXPECT_EQ(std::make_tuple(moves_[0].moven, moves_[0].maxspeed, moves_[0].motorid, moves_[0].direction),
                  std::make_tuple(1000, 18000, 1, 1));
        EXPECT_EQ(moves_[1].moven, 30000);
        // Request 2 is the first move, after the ink stack origin and the ratio write.
        EXPECT_EQ(std::get<2>(mainDialog_.requests.at(2)), 1) << "the calibration skips the carriage question";
        const bool ok = c.outcome == GearRatioResult::Calibrated;
        const std::vector<uint32_t> sent{request::kInkStackOrigin, request::kWriteNamedParameter, request::kManualMove,
                                         request::kManualMove,
                                         ok ? request::kApplyDialogSettings : request::kWriteNamedParameter};
        EXPECT_EQ(mainDialog_.Messages(), sent);
        // The board ran at 1.0 for the moves; a failed run puts the old ratio back on it.
        const std::vector<double> ratios = ok ? std::vector<double>{65536} : std::vector<double>{65536, 70000};
        EXPECT_EQ(boardRatios_, ratios);
        ASSERT_EQ(script_.Shown().size(), boxes + 2);
        EXPECT_EQ(Shown(boxes), "Reset the gear ratio?");
        EXPECT_EQ(Shown(boxes + 1), c.box);
    }
}

TEST_F(MoveTestPageTest, NoToTheQuestionChangesNothing) {
    SetEeprom("gear_ratio", 70000);
    auto page = MakePage(DialogLanguage::Chinese);
    script_.AnswerMessageBox(IDNO);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_SET_GEAR));
    EXPECT_FALSE(page->IsCalibrating());
    EXPECT_TRUE(mainDialog_.requests.empty());
    ASSERT_EQ(script_.Shown().size(), 1u);
    EXPECT_EQ(Shown(0), "重新设置齿轮比？");
    EXPECT_EQ(platform::Utf16ToUtf8(script_.Shown()[0].box.caption), "警告");
}

TEST_F(MoveTestPageTest, StalledMoveEndsAtTheTimeLimitWithTheOldRatioWhileTheWindowPaints) {
    SetEeprom("gear_ratio", 70000);
    stall_ = true;
    auto page = MakePage();
    script_.AnswerMessageBox(IDYES);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_SET_GEAR));
    // Waiting for the first move makes sure the worker has got past the ratio write and is about
    // to wait for the motor.
    ASSERT_TRUE(Pump([&] { return moves_.size() == 1; }));
    // The worker settles and starts its wait on the (frozen) clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(page->IsCalibrating());
    EXPECT_FALSE(page->GetDlgItem(Page::IDC_MOVE)->IsWindowEnabled());
    // The UI thread keeps running its work (painting) while the worker waits.
    std::atomic<int> painted{0};
    for (int i = 0; i < 3; ++i) loop_.Post([&] { ++painted; });
    ASSERT_TRUE(Pump([&] { return painted == 3; }));
    // Buttons do nothing while it runs, even when switched on again.
    page->EnableControls(true);
    ASSERT_TRUE(DialogInput(*page).Click(Page::IDC_MOVE));
    EXPECT_EQ(moves_.size(), 1u);

    // The clock stops 1000 ms short of the limit, and the real sleep gives the worker many polls
    // in which it could end too early. The next tick of 1001 ms brings the total to 1 ms past the
    // limit. Had the worker not begun its wait before the first tick, its limit would fall later
    // and the pump would run out.
    Tick(GearRatioCalibration::kMotionLimitMs - 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    loop_.RunPending();
    EXPECT_TRUE(page->IsCalibrating());
    Tick(1001);
    ASSERT_TRUE(Pump([&] { return !page->IsCalibrating(); }));
    EXPECT_EQ(page->LastCalibration().outcome, GearRatioResult::MotionTimedOut);
    // Still one move: after the time-out the 30000-pulse measuring move is not sent.
    EXPECT_EQ(moves_.size(), 1u);
    EXPECT_EQ(Eeprom("gear_ratio"), 70000);
    EXPECT_EQ(boardRatios_, (std::vector<double>{65536, 70000}));
    // The carriage (motor 1) was stopped once, after the write of 1.0 and before the old ratio.
    EXPECT_EQ(stopsBeforeRatios_, std::vector<size_t>{1});
    EXPECT_TRUE(page->GetDlgItem(Page::IDC_MOVE)->IsWindowEnabled());
}

}  // namespace
}  // namespace calibration_test
