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
    };

    StatusLights(UiCommandQueue& ui, MachineState& state, Services services);

    void UpdateStatusLeds();
    // UpdateStatusLeds, then the offline display while the link is lost (a printing job is stopped).
    void ShowLinkLostState();
    void UpdatePauseButtonImages();
    // Window set-up (UI thread): names the lights, collapses those of absent boards.
    void SetupStatusLeds();

    static std::string LightName(int board) { return "statusled" + std::to_string(board); }

private:
    platform::ui::UiControl* Find(const std::string& name) const;

    UiCommandQueue& ui_;
    MachineState& state_;
    Services services_;
};
