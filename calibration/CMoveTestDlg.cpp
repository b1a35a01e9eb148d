/*
 * Moves motors from values typed on the page and calibrates the carriage gear ratio on a detached
 * worker. Set values pass from the spin boxes into parameters or a request to the owner window,
 * and positions come back from the board state message. The calibration copies its inputs on the
 * UI thread, runs GearRatioCalibration through callbacks, and posts the result back to
 * FinishCalibration. The shared calibrating_ flag is raised before the worker starts and lowered
 * in that posted step, and Move, Use Current, OK and Set Gear Ratio refuse to act while it is up.
 */
#include "calibration/CMoveTestDlg.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "codec/Decode.h"
#include "common/ResString.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Prompts.h"
#include "settings/PageControls.h"
#include "settings/WizardPages.h"
#include "shell/MainDialogRequests.h"
#include "shell/ShellPrompts.h"

using namespace platform::ui;

namespace {
// The position in the list is the motor number sent with a move, so both languages must keep the
// same order: entry 0 is None, entry 5 is M5.
constexpr const char* kMotorsEnglish = "None;X(M1);Y(M2);Z(M3);M4;M5;M6;M7;M8;M9;M10";
constexpr const char* kMotorsChinese = "None;小车(M1);步进(M2);墨栈(M3);墨栈2(M4);刮片(M5);刮片2(M6);M7;M8;M9;M10";
constexpr int kCaptionId = 202;

// One motor's presets. The motor number is matched against the combo's selection, and each label
// pair is indexed by language, 0 for English and 1 for Chinese.
struct MotorDefaults {
    int motor;
    const char* direction1[2];  // English, Chinese
    const char* direction0[2];
    double maxSpeed, minSpeed, pulses, accTime;
};
// Motors without a row here (0, 4 and 6 to 10) keep the labels and numbers left by the motor
// chosen before them.
constexpr MotorDefaults kDefaults[] = {
    {1, {"Destination", "终点方向"}, {"Origin", "原点方向"}, 10000, 50, 10000, 0.4},
    {2, {"Forward", "进纸"}, {"Backward", "退纸"}, 20000, 50, 20000, 0.4},
    {3, {"Upward", "向上"}, {"Downward", "向下"}, 1000, 50, 500, 0.4},
    {5, {"Outward", "向外"}, {"Inward", "向里"}, 1000, 50, 500, 0.4},
};

// Turns NaN and infinities into 0, so a bad reading can't spread through the worker's arithmetic.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }
}  // namespace

// self_ holds a pointer to the page but doesn't own it. The worker gets a weak handle to it, and a
// successful lock() means that the destructor has not yet started.
CMoveTestDlg::CMoveTestDlg(UiLoop& loop, Dialog* parent)
    : Dialog(loop, kTemplateId, parent), self_(std::make_shared<CMoveTestDlg*>(this)) {
    AddMessageMap({
        ON_CBN_SELCHANGE(IDC_MOTOR, [this] { OnMotorChanged(); }),
        ON_BN_CLICKED(IDC_MOVE, [this] { OnMove(); }),
        ON_BN_CLICKED(IDC_GET_POSITION, [this] { OnGetPosition(); }),
        ON_BN_CLICKED(IDC_USE_CURRENT, [this] { OnUseCurrent(); }),
        ON_BN_CLICKED(IDC_SET_GEAR, [this] { CalibrateGearRatio(); }),
    });
}

CMoveTestDlg::~CMoveTestDlg() {
    // Goes first, so a step the worker has queued finds no page once teardown has begun, rather
    // than one whose window is already gone.
    self_.reset();
    DestroyWindow();
}

bool CMoveTestDlg::OnInitDialog() {
    const bool english = settings::IsEnglish(*this);
    auto* motors = GetDlgItemAs<ComboBoxControl>(IDC_MOTOR);
    settings::FillComboFromList(motors, english ? kMotorsEnglish : kMotorsChinese);
    motors->SetCurSel(1);

    const struct {
        CNumSpinCtrl* spin;
        CNumEdit* edit;
        int spinId, editId;
        double low, high, value, step;
    } pairs[] = {
        {&maxSpeedSpin_, &maxSpeedEdit_, IDC_MAX_SPEED_SPIN, IDC_MAX_SPEED, 0, 10000000, 10000, 1},
        {&minSpeedSpin_, &minSpeedEdit_, IDC_MIN_SPEED_SPIN, IDC_MIN_SPEED, 0, 10000000, 50, 1},
        {&pulsesSpin_, &pulsesEdit_, IDC_PULSES_SPIN, IDC_PULSES, 0, 100000000, 10000, 1},
        {&accSpin_, &accEdit_, IDC_ACC_TIME_SPIN, IDC_ACC_TIME, 0, 10000, 0.4, 0.01},
        {&gearSpin_, &gearEdit_, IDC_GEAR_SPIN, IDC_GEAR, 0, 65536000, 0, 1},
        {&gearMaxSpin_, &gearMaxEdit_, IDC_GEAR_MAX_SPEED_SPIN, IDC_GEAR_MAX_SPEED, 0, 25000, 18000, 1},
        {&gearPulsesSpin_, &gearPulsesEdit_, IDC_GEAR_PULSES_SPIN, IDC_GEAR_PULSES, 0, 100000, 30000, 1},
        {&previousSpin_, &previousEdit_, IDC_PREVIOUS_SPIN, IDC_PREVIOUS, 0, 10000000, 0, 1},
        {&currentSpin_, &currentEdit_, IDC_CURRENT_SPIN, IDC_CURRENT, 0, 10000000, 0, 1},
        {&differenceSpin_, &differenceEdit_, IDC_DIFFERENCE_SPIN, IDC_DIFFERENCE, -10000000, 10000000, 0, 1},
        {&platformSpin_, &platformEdit_, IDC_PLATFORM_SPIN, IDC_PLATFORM, 0, 10000, 0, 1},
    };
    // Each edit and spin box is attached to its template control before it gets its range and
    // start value. The table's one step fills both step arguments.
    for (const auto& p : pairs) {
        p.edit->SubclassDlgItem(p.editId, this);
        p.spin->SubclassDlgItem(p.spinId, this);
        InitNumSpinEdit(p.spin, p.edit, p.low, p.high, p.value, p.step, p.step, "");
    }
    CheckRadioButton(IDC_DIRECTION0, IDC_DIRECTION1, IDC_DIRECTION1);
    // Both boxes start from the same reading, so the first Get Position shows the distance
    // travelled since the page opened.
    const double pose = GetParameterValueByName(kBoardStateMessage, "Pose", 1.0);
    currentSpin_.SetPos(pose, 1.0);
    previousSpin_.SetPos(pose, 1.0);
    ShowSpinValue(&gearSpin_, "gear_ratio", kEepromMessage, 1.0);
    // Called by hand so that labels and numbers match the motor selected above. It also replaces
    // the table's start values for speeds, pulses and acceleration time.
    OnMotorChanged();
    platformSpin_.SetPos(GetPlatformWidthMm(), 1.0);
    for (int id : {IDOK, int(IDC_MOVE), int(IDC_SET_GEAR), int(IDC_USE_CURRENT)}) RegisterControl(GetDlgItem(id));
    return true;
}

void CMoveTestDlg::OnMotorChanged() { SetMotorDefaults(GetDlgItemAs<ComboBoxControl>(IDC_MOTOR)->GetCurSel()); }

void CMoveTestDlg::SetMotorDefaults(int motor) {
    const int language = settings::IsEnglish(*this) ? 0 : 1;
    for (const MotorDefaults& d : kDefaults) {
        if (d.motor != motor) continue;
        SetDlgItemText(IDC_DIRECTION1, platform::Utf8ToUtf16(d.direction1[language]));
        SetDlgItemText(IDC_DIRECTION0, platform::Utf8ToUtf16(d.direction0[language]));
        maxSpeedSpin_.SetPos(d.maxSpeed, 1.0);
        minSpeedSpin_.SetPos(d.minSpeed, 1.0);
        pulsesSpin_.SetPos(d.pulses, 1.0);
        accSpin_.SetPos(d.accTime, 1.0);
        return;
    }
}

void CMoveTestDlg::OnMove() {
    if (IsCalibrating()) return;
    MotorMoveRequest move;
    move.maxspeed = int(maxSpeedSpin_.GetPos(1.0));
    move.minspeed = int(minSpeedSpin_.GetPos(1.0));
    move.moven = int(pulsesSpin_.GetPos(1.0));
    move.acctime = accSpin_.GetPos(1.0);
    move.motorid = GetDlgItemAs<ComboBoxControl>(IDC_MOTOR)->GetCurSel();
    move.direction = IsDlgButtonChecked(IDC_DIRECTION1) ? 1 : 0;
    if (GetOwnerWindow() != 0)
        Loop().SendMessage(GetOwnerWindow(), request::kManualMove, reinterpret_cast<uintptr_t>(&move), 0);
}

// The old position comes from the box, not from the board: with 1200 shown and 1500 read, previous
// becomes 1200, current 1500 and the difference 300. A move back gives a negative difference,
// which is why that box's range goes below zero.
void CMoveTestDlg::OnGetPosition() {
    const double previous = currentSpin_.GetPos(1.0);
    const double current = GetParameterValueByName(kBoardStateMessage, "Pose", 1.0);
    previousSpin_.SetPos(previous, 1.0);
    currentSpin_.SetPos(current, 1.0);
    differenceSpin_.SetPos(current - previous, 1.0);
}

// Shows the carriage position as a width in mm plus 1: position 7200 at 720 dpi gives 7200 / 720 *
// 25.4 + 1 = 255. The parameter gets the position itself, not the converted width.
void CMoveTestDlg::OnUseCurrent() {
    if (IsCalibrating()) return;
    const double pose = GetParameterValueByName(kBoardStateMessage, "Pose", 1.0);
    const double dpi = GetXResolutionDpi();
    platformSpin_.SetPos(pose / dpi * 25.4 + 1, 1.0);
    platformFromPose_ = true;
    SetParameterValue("terminal_position", GetParameterValueByName(kBoardStateMessage, "Pose", 1.0), kEepromMessage);
}

void CMoveTestDlg::OnOK() {
    if (IsCalibrating()) return;
    const double dpi = GetXResolutionDpi();
    // The width is shown in whole mm (1800 for a stored 0): left alone, it would store a rounded
    // or made-up travel limit.
    if (platformFromPose_ || platformEdit_.IsModified())
        SetParameterValue("terminal_position", platformSpin_.GetPos(1.0) / 25.4 * dpi + 1, kEepromMessage);
    WriteSpinValue(&gearSpin_, "gear_ratio", kEepromMessage, 1.0);
    if (GetOwnerWindow() != 0) Loop().SendMessage(GetOwnerWindow(), request::kApplySettings, 0, 0);
}

// A stored 0 counts as not set and gives the default width. Otherwise dots become mm: 7200 at 720
// dpi is 254.
double CMoveTestDlg::GetPlatformWidthMm() const {
    const double position = GetEepromSetting("terminal_position", 1.0);
    if (position == 0) return kDefaultPlatformWidthMm;
    return position / GetXResolutionDpi() * 25.4;
}

// Uses the injected prompts if there are some, else the shell's box. The return value is the
// button pressed, which the gear ratio question depends on.
int CMoveTestDlg::ShowBox(const char* chinese, const char* english, uint32_t flags) {
    const std::u16string text = platform::Utf8ToUtf16(settings::IsEnglish(*this) ? english : chinese);
    const std::u16string caption = LoadResString(kCaptionId);
    if (prompts_ != nullptr) return prompts_->MessageBox(text, caption, flags | MB_TOPMOST, GetSafeHwnd());
    return shell::ShellMessageBox(text, caption, flags | MB_TOPMOST, GetSafeHwnd());
}

void CMoveTestDlg::CalibrateGearRatio() {
    if (IsCalibrating()) return;
    if (ShowBox("重新设置齿轮比？", "Reset the gear ratio?", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Set before the thread exists, so no second calibration or move can start between the
    // operator's Yes and the worker's first step.
    calibrating_->store(true);
    EnableControls(false);

    // Everything the worker needs is read here, because it must not touch the controls or members
    // of a page that may be gone. The minimum speed comes from the motor move's box; the maximum
    // speed and pulses have their own boxes.
    const int maxSpeedX = int(gearMaxSpin_.GetPos(1.0));
    const int minSpeed = int(minSpeedSpin_.GetPos(1.0));
    const int pulses = int(gearPulsesSpin_.GetPos(1.0));
    UiLoop* loop = &Loop();
    const WindowHandle target = GetOwnerWindow();
    Decode* codec = GetCodec();
    _Message* state = FindMessage(kBoardStateMessage);
    _Message* eeprom = FindMessage(kEepromMessage);
    std::weak_ptr<CMoveTestDlg*> page = self_;
    std::shared_ptr<std::atomic<bool>> running = calibrating_;
    std::function<void(int)> sleep = sleep_;
    const uint64_t limitMs = motionLimitMs_;
    if (!sleep) sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    // The capture copies locals only. Naming a member in this lambda would capture the page
    // pointer as well, and the detached thread can outlive the page. The loop, codec and messages
    // are held as plain pointers and must stay valid until the worker ends.
    std::thread([=] {
        GearRatioSteps steps;
        steps.request = [loop, target](uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
            return target != 0 ? loop->SendMessage(target, message, wParam, lParam) : 0;
        };
        steps.boardState = [codec, state](const char* field) {
            return codec != nullptr && state != nullptr ? Finite(codec->getParmentValue(state, field)) : 0.0;
        };
        steps.readRatio = [codec, eeprom] {
            return codec != nullptr && eeprom != nullptr ? Finite(codec->getParmentValue(eeprom, "gear_ratio")) : 0.0;
        };
        // The write goes through the loop rather than being made on the worker; the values are
        // copied into the inner lambda.
        steps.setRatio = [loop, codec, eeprom](double ratio) {
            loop->Send([=] {
                if (codec != nullptr && eeprom != nullptr) codec->setValue(eeprom, "gear_ratio", ratio);
            });
        };
        // The page is looked up inside the sent step, on the thread that also destroys it.
        // Capturing by reference works because Send returns after the step has run. False tells
        // the calibration that nothing was sent, because the page or its owner is missing.
        steps.applyPageSettings = [loop, target, page] {
            bool sent = false;
            loop->Send([&] {
                const auto alive = page.lock();
                if (!alive || target == 0) return;
                // The page has two base classes, so this conversion can change the address. The
                // receiver gets a CMessageInfoBase pointer, and casting the page pointer straight
                // to an integer could hand it the wrong one.
                CMessageInfoBase* base = *alive;
                loop->SendMessage(target, request::kApplyDialogSettings, reinterpret_cast<uintptr_t>(base), 0);
                sent = true;
            });
            return sent;
        };
        steps.sleep = sleep;
        const GearRatioResult result = GearRatioCalibration::Run(steps, maxSpeedX, minSpeed, pulses, limitMs);
        // The flag is lowered even if the page is gone, and before FinishCalibration, whose
        // message box would otherwise hold the handlers blocked until it is closed.
        loop->Post([page, running, result] {
            running->store(false);
            if (const auto alive = page.lock()) (*alive)->FinishCalibration(result);
        });
    }).detach();
}

// Controls come back on for every outcome, before the box opens. Only a successful run changes the
// ratio shown; the other two leave the box as it was.
void CMoveTestDlg::FinishCalibration(const GearRatioResult& result) {
    lastCalibration_ = result;
    EnableControls(true);
    switch (result.outcome) {
        case GearRatioResult::Calibrated:
            gearSpin_.SetPos(result.ratio, 1.0);
            ShowBox("齿轮比设置成功", "Gear set success", MB_OKCANCEL | MB_ICONWARNING);
            break;
        case GearRatioResult::GratingError:
            ShowBox("光栅值错误，请检查光栅或光栅读头。请重新校准齿轮比，切勿断电！",
                    "Grating value error, please check the grating or grating read head.Please recalibrate the gear "
                    "ratio, do not power off!",
                    MB_OKCANCEL);
            break;
        case GearRatioResult::MotionTimedOut:
            ShowBox("小车移动超时，齿轮比未改变。", "The carriage did not finish its move in time; the gear ratio is unchanged.",
                    MB_OK | MB_ICONERROR);
            break;
    }
}

// The factory runs once per page wanted. Prompts are set before the page is handed over, so they
// are in place before any box can be shown.
void RegisterMoveTestPage(WizardPageRegistry& registry) {
    registry.Register(kWizardMoveTestPage, [](const WizardPageContext& context) {
        auto page = std::make_unique<CMoveTestDlg>(*context.loop);
        page->SetPrompts(context.prompts);
        return MakeWizardPage(std::move(page));
    });
}
