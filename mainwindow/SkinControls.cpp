/*
 * Makes the skin's custom controls by class name and remembers each preview, so that the window
 * can finish setting them up later. The builder reaches the same creation method through
 * registered callbacks.
 */
#include "mainwindow/SkinControls.h"

#include <algorithm>
#include <cctype>

#include "mainwindow/SkinLoader.h"

namespace {
bool SameName(const std::string& a, const char* b)
{
    const std::string other(b);
    // Equal sizes are checked first because std::equal reads as many characters of the second
    // string as the first has. The casts keep tolower defined for negative char values.
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::shared_ptr<platform::ui::UiControl> SkinControls::CreateControl(const std::string& className)
{
    if (SameName(className, "BorderContainer")) return std::make_shared<CAScanDisplay>();
    if (!SameName(className, "PreviewUI")) return nullptr;
    // The first preview of the skin is the job preview the details panel already holds.
    std::shared_ptr<CPreviewUI> preview =
        (previews_.empty() && mainPreview_) ? mainPreview_ : std::make_shared<CPreviewUI>();
    preview->SetMainPreview(true);
    logoPath_ = LogoPath();
    // Once this list is not empty, the next preview gets an object of its own.
    previews_.push_back(preview);
    return preview;
}

platform::ui::CustomControls SkinControls::Custom()
{
    platform::ui::CustomControls custom;
    for (const char* name : {"BorderContainer", "PreviewUI"})
        custom.Register(name, [this, name] { return CreateControl(name); });
    return custom;
}
