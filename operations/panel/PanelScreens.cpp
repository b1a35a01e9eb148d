/*
 * Turns the panel's key states into toolbar notifications and fills up to four display lines, once
 * per call, for a machine without a job and for one that prints or is paused. In a key state, 1 is
 * a key held down and 2 a release not yet acted on; the handler that uses a release writes 0 so
 * that it counts once. Both screens share panelCancelConfirm: the print screen toggles it and the
 * idle screen clears it. Each screen composes a Lines value, passes it to Store and logs the text
 * only when it differs from the last one logged.
 */
#include "operations/panel/PanelScreens.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "boardlink/link/PanelKeys.h"
#include "boardlink/motion/MachineState.h"
#include "common/LangText.h"
#include "common/ResString.h"
#include "common/TextConvert.h"
#include "operations/panel/PanelHost.h"
#include "operations/panel/PanelMenus.h"
#include "printjob/monitor/PrintTimeHelpers.h"

namespace {

// The lines lie 16 apart, so text[i] goes to 0x80 + 16 * i; text[2], for example, goes to 0xA0.
constexpr uint16_t kLineAddress[4] = {0x80, 0x90, 0xA0, 0xB0};

// The integer part of a number shown as text; 0 for a text that is not a number.
int IntegerPart(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // strtod leaves end at begin when it finds no number. The 2e9 bound keeps the cast within int,
    // as converting a larger double would be undefined. "12.7 mm" gives 12, "-3.9" gives -3, "abc"
    // and "3e9" give 0.
    if (end == begin || !std::isfinite(value) || std::fabs(value) > 2e9)
        return 0;
    return int(value);
}

}  // namespace

PanelScreens::PanelScreens(PanelHost& host, PanelMenus& menus) : host_(host), menus_(menus) {}

// Overwrites all four lines, so when several messages apply in one cycle the last Show wins.
void PanelScreens::Lines::Show(const std::string& line1)
{
    text[0] = line1;
    text[1] = text[2] = text[3] = " ";
}

// The count must be 2 or 4. With 2, text[2] and text[3] are composed but not sent.
void PanelScreens::Store(const Lines& lines, int count)
{
    for (int i = 0; i < count; ++i)
        host_.SetPanelDisplayLine(kLineAddress[i], lines.text[i]);
}

int PanelScreens::ControlInt(const std::string& control) { return IntegerPart(host_.ControlText(control)); }

// Acts on jog, origin and cut keys while no job prints, then shows origin, paper width and speed
// unless a jog or a warning replaces them.
void PanelScreens::PanelIdleScreen()
{
    PanelKeys* keys = host_.Keys();
    if (keys == nullptr)
        return;
    MachineState& state = host_.State();
    PanelJogFlags& jog = host_.JogFlags();
    if (host_.GetMissedCycleCount() < 20) {
        host_.PostSetText("statusled", LoadResStringAsString(kReadyStringId));
        if (state.idleMark.load() == 0)
            host_.RefreshToolbar();
    }
    state.panelReady = 1;
    // A cancel question left open by the last job must not greet the next one.
    state.panelCancelConfirm = 0;
    for (PanelKey key : {PanelKey::printCancel, PanelKey::printPause, PanelKey::menu, PanelKey::confirm})
        keys->SetState(key, 0);
    // While cleaning, nothing is stored or logged here, and lastIdleText_ keeps its value, so
    // coming back to the same text writes no new log entry.
    if (state.cleaningState.load() != 0) {
        ResetLedDisplay(*keys, state);
        return;
    }

    const int count = host_.GetPanelLineCount() == 4 ? 4 : 2;
    const std::string origin = std::to_string(ControlInt("x_orgin"));
    const double xResolution = host_.GetXResolution();
    // Width over resolution is inches, times 25.4 millimetres: 50000 at 720 gives 1763.9, shown as
    // 1763. A resolution of 0 or less shows 0 instead of dividing.
    const double widthMm = xResolution > 0 ? host_.GetMaterialWidth() / xResolution * 25.4 : 0;
    const std::string width = std::to_string(std::isfinite(widthMm) ? int(widthMm) : 0);
    Lines lines;
    // A two-line display has room for both values only in its second line, as "O:5,W:1763"; with
    // four lines the width gets a line of its own.
    lines.text[1] = count == 2 ? "O:" + origin + ",W:" + width : PickLangString("白边:", "White lace:") + origin;
    lines.text[2] = PickLangString("纸宽:", "Paper width:") + width;
    lines.text[3] = host_.ControlText("m_print_speed") + PickLangString("速  ", "speed  ") +
                    host_.ControlText("m_print_direction");

    // The arrow keys also move the menu selection, so they jog only while the menu key stands at
    // 0.
    if (keys->State(PanelKey::menu) == 0) {
        host_.StopXJogOnRelease();
        host_.StopYJogOnRelease();
        const std::string mediaEnd = PickLangString("缺纸!", "Media End!");
        // Read once, so both Y keys decide on the same answer. Only the Y moves depend on it; the
        // X jogs below run without paper.
        const bool paperOk = [&] { return host_.IsPaperPresent() && !host_.IsStoragePendulumOverLimit(); }();
        if (keys->State(PanelKey::down) == 1) {
            if (paperOk) {
                if (host_.IsControlEnabled("Toolbar_MoveDown_Y"))
                    host_.Notify("Toolbar_MoveDown_Y", "mousedown");
                lines.Show(PickLangString("向下移动Y", "Move down Y"));
            } else {
                lines.Show(mediaEnd);
            }
        } else if (keys->State(PanelKey::down) == 2) {
            // The mouseup goes out whatever the paper state, so a Y move begun before the paper
            // ran out is still ended.
            keys->SetState(PanelKey::down, 0);
            host_.Notify("Toolbar_MoveDown_Y", "mouseup");
        }
        if (keys->State(PanelKey::up) == 1) {
            if (!paperOk) {
                lines.Show(mediaEnd);
            } else {
                // The condition covers the jog flag alone; the mousedown is sent whether or not
                // the control is enabled.
                if (host_.IsControlEnabled("Toolbar_MoveUp_Y"))
                    jog.yUp = 1;
                host_.Notify("Toolbar_MoveUp_Y", "mousedown");
                lines.Show(PickLangString("向上移动Y", "Move up Y"));
            }
        } else if (keys->State(PanelKey::up) == 2) {
            keys->SetState(PanelKey::up, 0);
            host_.Notify("Toolbar_MoveUp_Y", "mouseup");
        }
        // The flag member is a reference, so setting it in the loop writes the host's own jog
        // flags. With both keys held, the text for right replaces the one for left.
        const struct {
            PanelKey key;
            const char* control;
            std::atomic<uint8_t>& flag;
            const char* chinese;
            const char* english;
        } xJogs[] = {{PanelKey::left, "Toolbar_MoveLeft", jog.xLeft, "向左移动X", "Move left X"},
                     {PanelKey::right, "Toolbar_MoveRight", jog.xRight, "向右移动X", "Move right X"}};
        for (const auto& x : xJogs) {
            if (keys->State(x.key) == 1) {
                if (host_.IsControlEnabled(x.control))
                    x.flag = 1;
                host_.Notify(x.control, "mousedown");
                lines.Show(PickLangString(x.chinese, x.english));
            } else if (keys->State(x.key) == 2) {
                keys->SetState(x.key, 0);
                host_.Notify(x.control, "mouseup");
            }
        }
        if (keys->State(PanelKey::orgin) == 2) {
            keys->SetState(PanelKey::orgin, 0);
            host_.Notify("Toolbar_SetAsOrigin_X", "click");
        }
        if (keys->State(PanelKey::cut) == 2) {
            keys->SetState(PanelKey::cut, 0);
            host_.Notify("Toolbar_GotoOrigin_X", "click");
        }
    }
    // These warnings come after the jog texts and outside the menu check, so they replace whatever
    // was composed; the collision text wins over the open door.
    if (host_.GetPrintedPose() && host_.GetSensorState(0, 6) == 0)
        lines.Show(PickLangString("外壳打开，请检查!", "Door open，Please check!"));
    if (host_.GetSensorState(0, 8) == 1)
        lines.Show(PickLangString("防撞触发", "Collision Sensor"));

    Store(lines, count);
    const std::string joined = lines.text[0] + lines.text[1] + lines.text[2] + lines.text[3];
    if (joined != lastIdleText_) {
        host_.WriteLog(kIdleLogCode, "按键板操作:   " + joined);
        lastIdleText_ = joined;
    }
}

// Handles pause, cancel and the cleaning key during a job. The keys are treated in every cycle;
// only the display and its log entry are thinned out by refreshDivisor_.
void PanelScreens::PanelPrintScreen()
{
    PanelKeys* keys = host_.Keys();
    if (keys == nullptr)
        return;
    MachineState& state = host_.State();
    const bool paused = state.operatorPause.load() != 0;
    refreshDivisor_ = 1;
    // The cleaning key opens a menu only during a pause; a press made while printing is dropped so
    // that it does not open one at the next pause.
    if (!paused)
        keys->SetState(PanelKey::cleanPrinters, 0);
    keys->SetState(PanelKey::orgin, 0);
    keys->SetState(PanelKey::menu, 0);

    // The toolbar drops a click on a greyed pause button (between a job's start and its first pass,
    // while a pause is carried out): the released key waits for the button instead.
    if (keys->State(PanelKey::printPause) == 2 && state.pauseBusy.load() == 0 && state.pauseRequest.load() != 1 &&
        state.resumeRequest.load() != 1 && host_.IsControlEnabled("Toolbar_Pause")) {
        host_.WriteLog(kPausePressLogCode, "按键板操作,打印暂停");
        keys->SetState(PanelKey::printPause, 0);
        host_.Notify("Toolbar_Pause", "click");
    }
    if (keys->State(PanelKey::printCancel) == 2) {
        keys->SetState(PanelKey::printCancel, 0);
        // Each release toggles the question: the first tap asks, a second one withdraws it.
        state.panelCancelConfirm = state.panelCancelConfirm.load() != 0 ? 0 : 1;
    }
    const double progress = host_.GetPrintProgress() * 100;
    const int percent = std::isfinite(progress) && std::fabs(progress) < 2e9 ? int(progress) : 0;
    host_.PostSetText("statusled", std::to_string(percent) + "%");

    Lines lines;
    const bool confirmAsked = state.panelCancelConfirm.load() != 0;
    if (confirmAsked && keys->State(PanelKey::confirm) == 2) {
        // Taken here, so the next cycle does not start a second cancel before this one has reset
        // the keys.
        keys->SetState(PanelKey::confirm, 0);
        lines.text[0] = PickLangString("取消", "Cancel");
        host_.DisableToolbar();
        host_.StartCancelFromPanel();
    } else if (confirmAsked) {
        lines.text[0] = PickLangString("取消？", "Cancel?");
    } else if (paused) {
        if (keys->State(PanelKey::cleanPrinters) == 2) {
            // Returns without Store, so the lines of this screen do not overwrite the menu.
            menus_.PanelCleanMenu();
            return;
        }
        lines.text[0] = PickLangString("暂停", "Pause");
        host_.PanelJogKeys();
        // Releases this cycle could not act on stay for the next one: a continue tapped while the
        // pause was still being carried out, a jog key let go while its jog was being started, or
        // let go while this reset runs (the status thread reports it any time).
        ResetLedDisplay(*keys, state, {PanelKey::printPause, PanelKey::left, PanelKey::right});
    } else {
        refreshDivisor_ = kPrintingDivisor;
        // Drops a confirm tapped while no question is shown; otherwise it would answer the next
        // cancel question at once.
        keys->SetState(PanelKey::confirm, 0);
        keys->SetState(PanelKey::cut, 0);
        lines.text[0] = PickLangString("打印:", "Print:") + std::to_string(percent) + "%";
        host_.PanelJogRelease();
    }
    if (paused || state.panelCancelConfirm.load() != 0) {
        lines.text[1] = " ";
    } else {
        // "Step:123," is 9 bytes, so one space brings it to 10. A space is one byte in GBK, so the
        // loop adds at most one.
        std::string step = PickLangString("步进:", "Step:") + std::to_string(ControlInt(host_.TrimControlName())) + ",";
        // The display counts bytes of GBK text: the second half starts on a character boundary.
        while (Utf8ToGbk(step).size() % 2 != 0)
            step += " ";
        lines.text[1] = step + PickLangString("双向:", "L-R:") + std::to_string(ControlInt("adjusted_two_way"));
    }
    lines.text[2] = lines.text[3] = " ";

    // With divisor 1 the remainder is always 0 and each cycle is shown. With 40, counts 0, 40, 80
    // are shown; the counter is not restarted after a pause, so the first printing text can come
    // up to 39 cycles late.
    const unsigned r = printCounter_ % unsigned(refreshDivisor_);
    ++printCounter_;
    if (r != 0)
        return;
    Store(lines, host_.GetPanelLineCount() == 4 ? 4 : 2);
    const std::string joined = lines.text[0] + lines.text[1];
    if (joined != lastPrintText_) {
        host_.WriteLog(kPrintLogCode, "LED显示打印信息:   " + joined);
        lastPrintText_ = joined;
    }
}
