#pragma once
// The main window's skin: the layouts built into the program under "skin/quenlo/" (no archive,
// so no password exists), indexed by their "res.xml" that maps XML ids to layout files.
#include <map>
#include <optional>
#include <string>

#include "platform/ui/SkinBuilder.h"

// The kit's text when a window's layout cannot be loaded; the layout's id follows it.
inline constexpr const char* kSkinLoadFailedText = "加载资源文件失败：";

class SkinResources {
public:
    static constexpr const char* kFolder = "skin/quenlo/";
    static constexpr const char* kIndex = "res.xml";

    // Reads the index; false (and an empty index) when it is missing or unreadable.
    bool Load(const std::string& folder = kFolder);
    bool IsLoaded() const { return !files_.empty(); }
    // The layout text of an XML id (or of a file name of the skin folder); nothing when missing.
    std::optional<std::string> LoadLayout(const std::string& xmlId) const;
    // Builds the layout of the XML id; a failure names "加载资源文件失败：" and the id.
    platform::ui::SkinBuild Build(const std::string& xmlId, const platform::ui::CustomControls* custom) const;

private:
    std::string folder_;
    std::map<std::string, std::string> files_;  // XML id -> file
};

// Loads the process's skin index once (the main dialog's first step); later calls return it.
const SkinResources& LoadSkinResources();

// The main window's layout for the kit language: "XML_MAIN_EN_OLD" for "en", else "XML_MAIN_OLD".
std::string MainSkinFile(const std::string& kitLanguage);

// The image beside the program that the preview controls show as their logo.
std::string LogoPath();
