#include "common/LocalConfig.h"

#include <json/reader.h>

#include <fstream>

#include "common/LangText.h"
#include "common/Paths.h"

Json::Value ReadLocalConfig(const std::string& key) {
    std::ifstream in(GetExeDir() + "LocalConfig.json", std::ios::binary);
    if (!in) return Json::Value();
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    Json::Value root;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
    if (!root.isObject()) return Json::Value();
    if (g_englishMode) {
        const Json::Value& english = root[key + "_EN"];
        if (!english.isNull()) return english;
    }
    return root[key];
}
