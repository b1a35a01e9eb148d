/*
 * Mirrors board, link and print state onto the main window's controls. The methods read the
 * machine state and the service callbacks, look controls up by name and post the changes to the UI
 * queue. ShowLinkLostState also acts on the machine state: it requests a cancel for a running job
 * and clears the ready flags. ShowPrintState remembers what it last showed, so it must be called
 * from one thread.
 */
#include "mainwindow/StatusLights.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "common/ResString.h"
#include "platform/os/TextCodec.h"

namespace {
// In both tables index 0 is the pause image and index 1 the resume image, as
// UpdatePauseButtonImages selects them.
constexpr const char* kPauseNormal[2] = {"dest='0,0,70,66' res='Image/Toolbar_PauseJob.png'",
                                         "dest='0,0,70,66' res='Image/Toolbar_ResumeJob.png'"};
constexpr const char* kPauseDisabled[2] = {"dest='0,0,70,66'  res='Image/Toolbar_PauseJob.png.bmp'",
                                           "dest='0,0,70,66'  res='Image/Toolbar_ResumeJob.png.bmp'"};
}  // namespace

StatusLights::StatusLights(UiCommandQueue& ui, MachineState& state, Services services)
    : ui_(ui), state_(state), services_(std::move(services))
{
}

platform::ui::UiControl* StatusLights::Find(const std::string& name) const
{
    // The lock covers only the lookup; callers use the pointer after it is released, mostly to
    // post commands.
    std::lock_guard<platform::ui::ModelLock> hold(ui_.Lock());
    return ui_.Window().FindControl(platform::Utf8ToUtf16(name));
}

void StatusLights::UpdateStatusLeds()
{
    const int boards = services_.boardCount();
    // The limit itself still counts as alive: 10 silent polls show green, 11 show red.
    for (int i = 0; i < boards && i < kMaxLights; ++i)
        ui_.PostSetBkColor(Find(LightName(i)), services_.silentPolls(i) <= kSilentPollLimit ? kGreen : kRed);
}

void StatusLights::ShowLinkLostState()
{
    UpdateStatusLeds();
    // The board lights are refreshed on each call; everything below applies only to a lost link.
    if (!services_.linkLost()) return;
    if (state_.printJobRunning.load()) {
        const std::string bar(34, '$');
        services_.writeLog(kLinkLostLogCode, bar + "网络连接超时,离线" + bar);
        // The cancel request is raised before the RIP queue is stopped and the job is marked
        // cancelled.
        state_.cancelRequest = 1;
        const std::string tip = services_.english() ? "Pause printing" : LoadResStringAsString(kPauseStringId);
        ui_.PostSetToolTip(Find("Toolbar_Pause"), platform::Utf8ToUtf16(tip));
        ui_.EnableControlByName(u"Toolbar_Pause", false);
        services_.stopRipQueue();
        services_.disableToolbar();
        services_.markJobCancelled();
    }
    const std::u16string offline = platform::Utf8ToUtf16(LoadResStringAsString(kOfflineStringId));
    uint32_t colour = 0;
    std::u16string text;
    platform::ui::UiControl* led = nullptr;
    {
        // Colour and text are copied under the lock and compared after it is released, so posting
        // happens without holding it, and a light that already shows red and the offline text gets
        // no further commands.
        std::lock_guard<platform::ui::ModelLock> hold(ui_.Lock());
        led = ui_.Window().FindControl(u"statusled");
        if (led != nullptr) {
            colour = led->GetBkColor();
            text = led->GetText();
        }
    }
    if (led != nullptr && colour != kRed) ui_.PostSetBkColor(led, kRed);
    if (led != nullptr && text != offline) ui_.PostSetText(led, offline);
    state_.panelReady = 0;
    state_.toolbarProcedureRunning = 0;
    services_.disableToolbar();
}

void StatusLights::UpdatePauseButtonImages()
{
    // Both flags are needed: a pause flag without a running job still shows the pause image.
    const int resume = (state_.paused.load() && state_.printJobRunning.load()) ? 1 : 0;
    platform::ui::UiControl* pause = Find("Toolbar_Pause");
    ui_.PostSetAttribute(pause, u"normalimage", platform::Utf8ToUtf16(kPauseNormal[resume]));
    ui_.PostSetAttribute(pause, u"disabledimage", platform::Utf8ToUtf16(kPauseDisabled[resume]));
}

void StatusLights::ShowPrintState()
{
    enum { kIdle, kPrinting, kPaused };
    const bool running = state_.printJobRunning.load() != 0;
    const int now = !running ? kIdle : state_.paused.load() ? kPaused : kPrinting;
    // shownState_ starts at -1, which matches no state, so the first call posts even when the
    // machine is idle.
    if (now == shownState_) return;
    // Calling an empty std::function throws, so this callback, readyTitle and showJobRowState are
    // tested before use here.
    const bool english = services_.english && services_.english();
    // Must be read before shownState_ is overwritten. Idle to printing leaves the row alone,
    // printing to paused reports true, and paused back to printing reports false.
    const bool fromIdle = shownState_ == kIdle || shownState_ < 0;
    shownState_ = now;
    std::string title;
    if (now == kPrinting) title = english ? "Printing" : "打印中";
    else if (now == kPaused) title = english ? "Paused" : "已暂停";
    else if (services_.readyTitle) title = services_.readyTitle();
    ui_.PostSetText(Find("task_title"), platform::Utf8ToUtf16(title));
    const char* caption = now == kPaused ? (english ? "Continue" : "继续") : (english ? "Pause" : "暂停");
    ui_.PostSetText(Find("Toolbar_Pause"), platform::Utf8ToUtf16(caption));
    // The job thread marks the row printing when the job starts, and its end; a pause and the
    // resume after it are ours.
    if (now != kIdle && !(fromIdle && now == kPrinting) && services_.showJobRowState)
        services_.showJobRowState(now == kPaused);
}

void StatusLights::SetupStatusLeds()
{
    const int boards = services_.boardCount();
    platform::ui::UiWindowModel& window = ui_.Window();
    // Only the lights of linked boards show; the others are hidden, not just narrowed (a kit
    // layout gives a control of width 0 a share of the row).
    auto hideFrom = [&](int first) {
        for (int i = first; i < kMaxLights; ++i)
            if (platform::ui::UiControl* light = window.FindControl(platform::Utf8ToUtf16(LightName(i)))) {
                light->SetFixedWidth(0);
                ui_.PostSetVisible(light, false);
            }
    };
    // With a single board its numbered light is hidden too; the summary light is not touched here.
    if (boards == 1) {
        ui_.PostSetVisible(Find(LightName(0)), false);
        hideFrom(1);
        return;
    }
    const std::string prefix = services_.english() ? "System" : "系统";
    // Three boards label statusled0 to statusled2 as System1 to System3, and hideFrom(3) hides the
    // other five. Boards beyond kMaxLights get no light.
    for (int i = 0; i < boards && i < kMaxLights; ++i) {
        platform::ui::UiControl* light = Find(LightName(i));
        ui_.PostSetText(light, platform::Utf8ToUtf16(prefix + std::to_string(i + 1)));
        ui_.PostSetVisible(light, true);
    }
    // A negative board count is raised to 0, which hides all the lights instead of building names
    // from negative numbers.
    hideFrom(std::max(boards, 0));
}
