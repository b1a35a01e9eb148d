#pragma once
// The custom control classes of the main window's skin: "BorderContainer" gives a
// CAScanDisplay, "PreviewUI" a job preview (the first one is the main window's job preview that
// the details panel drives); names are compared without regard to case.
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/CAScanDisplay.h"
#include "mainwindow/joblist/PreviewControl.h"
#include "platform/ui/SkinBuilder.h"

class SkinControls {
public:
    explicit SkinControls(std::shared_ptr<CPreviewUI> mainPreview) : mainPreview_(std::move(mainPreview)) {}

    // A new control of a custom class, or null for any other name.
    std::shared_ptr<platform::ui::UiControl> CreateControl(const std::string& className);
    // The two classes for the skin builder (each call goes through CreateControl).
    platform::ui::CustomControls Custom();

    // Every preview control made, in order; the window set-up gives each the logo.
    const std::vector<std::shared_ptr<CPreviewUI>>& Previews() const { return previews_; }
    const std::string& GetLogoPath() const { return logoPath_; }
    void SetLogoPath(std::string path) { logoPath_ = std::move(path); }

private:
    std::shared_ptr<CPreviewUI> mainPreview_;
    std::vector<std::shared_ptr<CPreviewUI>> previews_;
    std::string logoPath_;
};
