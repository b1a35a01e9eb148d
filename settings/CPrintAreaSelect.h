#pragma once
// The print-area picker: a kit window with the job's whole preview image, the area as a
// rectangle the mouse draws, and the area's numbers in the edits "x", "y", "w", "h". A drag
// rewrites the edits and typing moves the rectangle. An image longer than 100 times its width
// is always printed over its full width.
//
// The picker works on its own copy of the job; "confirm_btn" makes it the result, the close
// button and "cancel_btn" drop it. UI thread.
#include <functional>
#include <memory>
#include <string>

#include "boardlink/records/TaskInfo.h"
#include "platform/ui/ModalLoop.h"
#include "platform/ui/UiWindowModel.h"

class CPreviewUI;

class CPrintAreaSelect {
public:
    static constexpr const char* kSkinChinese = "XML_PRINTAREASELECT";
    static constexpr const char* kSkinEnglish = "XML_PRINTAREASELECT_EN";
    // Shows the window on a display while it runs (none headless); the result keeps it alive.
    using Display = std::function<std::shared_ptr<void>(platform::ui::UiWindowModel&)>;

    CPrintAreaSelect(platform::ui::UiLoop& loop, bool english);
    ~CPrintAreaSelect();
    CPrintAreaSelect(const CPrintAreaSelect&) = delete;
    CPrintAreaSelect& operator=(const CPrintAreaSelect&) = delete;

    static std::string GetSkinFile(bool english) { return english ? kSkinEnglish : kSkinChinese; }
    // Builds the window from its skin; false (and a logged reason) when the skin cannot be built.
    bool Create();
    // Takes a copy of the job, its image size in mm and its first preview image.
    void SetTask(const TaskInfo& job);
    // Runs until the window closes: 1 confirmed, 0 closed or cancelled.
    int DoModal(const Display& display = {});
    void Close(int result);

    bool IsConfirmed() const { return result_ == 1; }
    const TaskInfo& GetTask() const { return task_; }
    platform::ui::UiWindowModel& Window() { return window_; }
    CPreviewUI* Preview() const { return preview_.get(); }
    bool IsLongImage() const { return longImage_; }
    const std::string& GetError() const { return error_; }

    // Writes the area into the edits (its notifications held back meanwhile).
    void UpdateAreaFields();

private:
    std::shared_ptr<platform::ui::UiControl> CreateControl(const std::string& className);
    void Notify(const platform::ui::UiNotify& notify);
    void OnClick(const platform::ui::UiNotify& notify);
    void ReadAreaFields();
    // True when it changed the area.
    bool ApplyLongImageRule();
    std::u16string FieldText(const char16_t* name) const;

    platform::ui::UiLoop& loop_;
    bool english_;
    platform::ui::UiWindowModel window_;
    platform::ui::ModalLoop modal_;
    std::shared_ptr<CPreviewUI> preview_;
    TaskInfo task_;
    double imageWidth_ = 0, imageLength_ = 0;
    bool longImage_ = false;
    bool notifications_ = true;
    int result_ = 0;
    std::string error_;
};
