#pragma once
// The main window's controls that the configuration read sets from "EEPROM设置": the parameter
// text map, the settings panel (combos, options, texts), the VSD list, the status and VSD path
// controls, the preview ratios, and the key-board panel display texts.
//
// Text, colour and visibility changes are queued UI commands; the combo and option changes and
// the VSD list are carried to the UI thread (the loop's Send, which waits), so every operation may
// be called from the read's worker thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "boardlink/records/TaskInfo.h"

class CParamStore;
class Cwinpcap;
class Decode;
class MessageSet;
class ToolbarState;
class UiCommandQueue;
struct _Message;

// For every parameter of the message: map[key] = the value as "%g".
void FillParameterTextMap(std::map<std::string, std::string>& map, Decode* codec, _Message* msg);
// The value of a text that is a number as a whole; nothing otherwise.
std::optional<double> ParseNumberText(const std::string& text);

class StartupPanel {
public:
    static constexpr uint16_t kPanelLines[4] = {128, 144, 160, 176};
    static constexpr double kDefaultWidthRatio = 0.74;
    static constexpr double kDefaultHeightRatio = 0.82;

    StartupPanel(UiCommandQueue& ui, CParamStore& store, MessageSet& messages);
    void SetToolbar(ToolbarState* toolbar) { toolbar_ = toolbar; }

    // ---- settings panel
    void RebuildParameterTextMap();
    std::map<std::string, std::string> GetParameterTextMap() const;
    // board0: its "电压状态" goes back to the defaults; may be null.
    void ApplyPrinterLayout(Cwinpcap* board0);
    void FillVsdList();
    // Shows "persent_btn" exactly when the combo "m_print_feather_option" has item 6 selected.
    void ShowFeatherButtonForCombo();

    // ---- job list: column 4 of each job's row shows its pass count
    static constexpr int kPassColumn = 4;
    // Jobs without a row are skipped.
    void RefreshJobPassCounts(const std::vector<TaskInfo>& jobs);
    void RefreshJobPassCell(uint64_t row, const TaskInfo& job);

    // ---- single controls of the read
    void SetStatusText(const std::u16string& text);
    // Red without a VSD file, green with one; the path text in any case.
    void ShowVsdPath(bool loaded, const std::u16string& path);
    void HideSuckingControls();
    // "windowsize" to "root" and "killfocus" to the focused control.
    void NotifyWindowLayout();

    double GetWidthRatio() const { return widthRatio_.load(); }
    double GetHeightRatio() const { return heightRatio_.load(); }
    // The last layout found both ratios in the settings (false when it fell back to the defaults).
    bool SplitRatiosStored() const { return ratiosStored_.load(); }
    bool GetVsdConfig() const { return vsdConfig_.load(); }
    int GetXPrintResolution() const { return xResolution_.load(); }

    // ---- key-board panel display
    void SetPanelDisplayLine(uint16_t address, const std::string& text);
    void FlushPanelDisplay();
    void ClearPanelText();
    std::map<uint16_t, std::string> GetPublishedPanelText() const;

private:
    void SetVisible(const char* name, bool visible);
    void ApplyEntry(const std::string& key, const std::string& value);

    UiCommandQueue& ui_;
    CParamStore& store_;
    MessageSet& messages_;
    ToolbarState* toolbar_ = nullptr;

    mutable std::mutex mapMutex_;
    std::map<std::string, std::string> textMap_;
    std::atomic<double> widthRatio_{0.0};
    std::atomic<double> heightRatio_{0.0};
    std::atomic<bool> ratiosStored_{false};
    std::atomic<bool> vsdConfig_{false};
    std::atomic<int> xResolution_{0};

    std::map<uint16_t, std::string> pendingLines_;  // written by the read only
    mutable std::mutex displayLock_;
    std::map<uint16_t, std::string> publishedLines_;
};
