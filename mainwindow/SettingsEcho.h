#pragma once
// The main window's own fields and layout kept in step with the settings of "EEPROM设置": job-list
// column widths and preview split ratios stored as settings, the bidirectional field named after
// the current waveform, the pass combo, the print time, the continuous-width and Y-move fields,
// the camera lamp. Layout reads and direct changes run on the UI thread; texts go through the
// deferred UI commands.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "boardlink/records/JobRecords.h"
#include "boardlink/records/TaskInfo.h"
#include "platform/ui/UiCommandQueue.h"

class Decode;
struct _Message;

// "%02d:%02d:%02d" of hours, minutes and seconds; hours are not cut to two digits.
std::string FormatPrintTime(long long seconds);
// A job's statistics record: length and area (m²) of all copies, crop length, copies, file.
TaskStatistics MakeJobStatistics(TaskInfo& job);

class SettingsEcho {
public:
    static constexpr double kSplitStep = 0.01;  // smaller moves of a split are not stored
    static constexpr int kCheckColumnWidth = 30;
    static constexpr int kPassItems = 8;

    struct Services {
        Decode* codec = nullptr;
        std::function<_Message*()> settings;          // "EEPROM设置"
        std::function<void(_Message*)> queueWrite;    // to the boards
        std::function<void()> clearPreviewOverride;   // the main preview's override image
        std::function<void(const std::string& from, const std::string& to)> renameControl;
        // The last stored split ratios changed (vertical, horizontal): the pane layout follows them.
        std::function<void(double, double)> splitRatiosChanged;
    };

    SettingsEcho(UiCommandQueue& ui, Services services);

    // UI thread. Each header item's width as a ten-thousandth of "h_task_list" into
    // "list_element_width%d"; queued for writing when asked.
    void SaveJobListColumnWidths(bool write);
    // UI thread, every tick while no job prints; nothing before the first AdoptSplitRatios.
    void SavePreviewSplitRatios();
    // UI thread: the ratios the settings hold become the last stored ones, so the tick stores
    // only what moves away from them.
    void AdoptSplitRatios(double vertical, double horizontal);
    // UI thread, when the settings hold no split ratios: the panes keep the sizes the skin gives
    // them at any window size, and the tick stores nothing (no pane can be dragged, so a moved
    // split is only the window's new size).
    void FollowSkinSplits();
    // UI thread: "v_preview" / "v_total" heights and "h_preview" / "h_total" widths as laid out
    // now; 0 for a pane not laid out.
    std::pair<double, double> MeasureSplitRatios() const;
    // Renames "adjusted_two_way<old>" to "adjusted_two_way<vsd>" and shows its value.
    void BindTwoWayAdjustField(int vsd, double value);
    int GetTwoWayFieldIndex() const { return twoWayIndex_; }
    // UI thread: items "<m*(k+1)>pass" of "m_print_pass"; n 0 counts as 1.
    void FillPassCombo(int n);
    void UpdatePrintTimeDisplay(bool printing, bool paused, double seconds);
    void ShowContinueWidthAndYMove(int continueWidth, int yMove);
    void ShowCameraLamp(bool cameraReady);

    double VerticalRatio() const { return verticalRatio_; }
    double HorizontalRatio() const { return horizontalRatio_; }

private:
    platform::ui::UiControl* Find(const std::string& name) const;
    void SetSetting(const std::string& key, double value, bool write);

    UiCommandQueue& ui_;
    Services services_;
    double verticalRatio_ = 0;
    double horizontalRatio_ = 0;
    bool ratiosAdopted_ = false;
    bool followSkin_ = false;
    int twoWayIndex_ = 0;
};
