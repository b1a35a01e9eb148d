#pragma once
// The toolbar state's view of the main window on the UI kit model: deferred commands through the
// window's UiCommandQueue, task-list reads under its lock, and the direct work (click, rename,
// column layout) carried to the UI thread with the loop's Send, which waits for it.
#include "boardlink/motion/ToolbarUi.h"

class UiCommandQueue;

class KitToolbarUi : public ToolbarUi {
public:
    explicit KitToolbarUi(UiCommandQueue& queue) : queue_(queue) {}

    void PostEnable(const std::string& control, bool enable) override;
    void PostToolTip(const std::string& control, const std::string& text) override;
    int GetTaskCount() override;
    int GetSelectedTaskIndex() override;
    void RunOnUiThread(const std::function<void()>& body) override;
    void SendClick(const std::string& control) override;
    bool HasControl(const std::string& control) override;
    void SetControlName(const std::string& oldName, const std::string& newName) override;
    int GetComboSelection(const std::string& combo) override;
    int GetControlWidth(const std::string& control) override;
    int GetHeaderItemCount(const std::string& list) override;
    int GetHeaderItemWidth(const std::string& list, int item) override;
    void SetHeaderItemFixedWidth(const std::string& list, int item, int width) override;
    void RelayoutHeader(const std::string& list) override;

private:
    UiCommandQueue& queue_;
};
