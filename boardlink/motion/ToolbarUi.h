#pragma once
// What the toolbar and panel state needs of the main window's UI: deferred "enable" and
// "settooltip" commands by control name (queued under the UI command lock, run on the UI thread),
// the task-list reads that workers make under the UI command lock, and the few operations that
// must run on the UI thread itself (a synthetic click, a rename, the column layout), which the
// implementation marshals there and waits for. A name the layout does not contain is ignored.
#include <functional>
#include <string>

class ToolbarUi {
public:
    virtual ~ToolbarUi() = default;

    // ---- deferred commands, any thread
    virtual void PostEnable(const std::string& control, bool enable) = 0;
    virtual void PostToolTip(const std::string& control, const std::string& text) = 0;

    // ---- task list reads, any thread
    virtual int GetTaskCount() = 0;
    virtual int GetSelectedTaskIndex() = 0;

    // ---- run on the UI thread; the caller waits
    // Runs the body on the UI thread (at once when already there).
    virtual void RunOnUiThread(const std::function<void()>& body) = 0;
    // The window's notification handler for a "click" on the control, as if the operator clicked.
    virtual void SendClick(const std::string& control) = 0;

    // ---- kit reads and changes, UI thread only (inside RunOnUiThread)
    virtual bool HasControl(const std::string& control) = 0;
    virtual void SetControlName(const std::string& oldName, const std::string& newName) = 0;
    // Selected entry of a combo box, -1 when none.
    virtual int GetComboSelection(const std::string& combo) = 0;
    virtual int GetControlWidth(const std::string& control) = 0;
    virtual int GetHeaderItemCount(const std::string& list) = 0;
    virtual int GetHeaderItemWidth(const std::string& list, int item) = 0;
    virtual void SetHeaderItemFixedWidth(const std::string& list, int item, int width) = 0;
    // Lays out the header's parent again.
    virtual void RelayoutHeader(const std::string& list) = 0;
};
