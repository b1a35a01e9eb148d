#pragma once
// The status lights of the main window (one per board and the summary light "statusled"), the
// offline display when the board link is lost, and the pause button's two image pairs. Every
// change is a deferred UI command, so any thread may call these; only SetupStatusLeds (the
// window set-up) works on the controls directly, on the UI thread.
#include <functional>
#include <string>

#include "boardlink/motion/MachineState.h"
#include "platform/ui/UiCommandQueue.h"

class StatusLights {
public:
    static constexpr uint32_t kGreen = 0xFF00FF00;
    static constexpr uint32_t kRed = 0xFFFF0000;
    static constexpr int kSilentPollLimit = 10;  // polls of 100 ms without a frame
    static constexpr int kMaxLights = 8;
    static constexpr int kLinkLostLogCode = 8930;
    static constexpr int kOfflineStringId = 194;
    static constexpr int kPauseStringId = 218;

    struct Services {
        std::function<int()> boardCount;
        std::function<int(int board)> silentPolls;
        std::function<bool()> linkLost;
        std::function<bool()> english;
        std::function<void(int code, const std::string& text)> writeLog;
        std::function<void()> stopRipQueue;
        std::function<void()> disableToolbar;
        std::function<void()> markJobCancelled;  // the running job's history record
        // The top label's text while no job runs (the window's title setting, else "Ready").
        std::function<std::string()> readyTitle;
        // The running job's row shows it printing (false) or paused (true).
        std::function<void(bool paused)> showJobRowState;
    };

    StatusLights(UiCommandQueue& ui, MachineState& state, Services services);

    void UpdateStatusLeds();
    // UpdateStatusLeds, then the offline display while the link is lost (a printing job is stopped).
    void ShowLinkLostState();
    void UpdatePauseButtonImages();
    // What the machine is doing, at a glance: the top label (printing, paused or the ready
    // title), the pause button's caption (pause or continue) and the running job's row status.
    // Posted only when the state changed (the kit timer calls it every tick).
    void ShowPrintState();
    // Window set-up (UI thread): names the lights, collapses those of absent boards.
    void SetupStatusLeds();

    static std::string LightName(int board) { return "statusled" + std::to_string(board); }

private:
    platform::ui::UiControl* Find(const std::string& name) const;

    UiCommandQueue& ui_;
    MachineState& state_;
    Services services_;
    int shownState_ = -1;  // the kit timer's thread
};
