/*
 * Turns a skin index into window layouts. Load fills the map from XML ids to files, LoadLayout
 * resolves an id through it to layout text, and Build hands that text to the kit.
 * LoadSkinResources keeps one loaded instance for the process.
 */
#include "mainwindow/SkinLoader.h"

#include <tinyxml.h>

#include "common/Paths.h"
#include "platform/res/Resources.h"

bool SkinResources::Load(const std::string& folder)
{
    // Folder and map are reset before anything can fail, so a failed reload keeps nothing of the
    // previous index.
    folder_ = folder;
    files_.clear();
    const std::optional<std::string> index = platform::res::LoadResourceText(folder + kIndex);
    if (!index) return false;
    TiXmlDocument doc;
    doc.Parse(index->c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || root == nullptr) return false;
    for (const TiXmlElement* e = root->FirstChildElement("Xml"); e != nullptr; e = e->NextSiblingElement("Xml")) {
        const char* id = e->Attribute("id");
        const char* file = e->Attribute("file");
        // Entries lacking either attribute are skipped; when an id occurs twice, the later file
        // wins.
        if (id != nullptr && file != nullptr) files_[id] = file;
    }
    return !files_.empty();
}

std::optional<std::string> SkinResources::LoadLayout(const std::string& xmlId) const
{
    if (!IsLoaded()) return std::nullopt;
    const auto found = files_.find(xmlId);
    return platform::res::LoadResourceText(folder_ + (found != files_.end() ? found->second : xmlId));
}

platform::ui::SkinBuild SkinResources::Build(const std::string& xmlId,
                                             const platform::ui::CustomControls* custom) const
{
    platform::ui::SkinBuild build;
    const std::optional<std::string> text = LoadLayout(xmlId);
    if (text) build = platform::ui::BuildSkin(*text, custom);
    // Testing the root covers missing text and a failed build alike, and replaces any error
    // BuildSkin set.
    if (!build.root) build.error = std::string(kSkinLoadFailedText) + xmlId;
    return build;
}

const SkinResources& LoadSkinResources()
{
    // Initialised once, even with concurrent first callers; a failed load is kept as well and not
    // retried.
    static const SkinResources skin = [] {
        SkinResources loaded;
        loaded.Load();
        return loaded;
    }();
    return skin;
}

std::string MainSkinFile(const std::string& kitLanguage)
{
    return kitLanguage == "en" ? "XML_MAIN_EN_OLD" : "XML_MAIN_OLD";
}

std::string LogoPath() { return GetExeDir() + "logo.png"; }
