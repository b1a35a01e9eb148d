/*
 * Looks a key up in a JSON file that is read again on each call, trying the English form first in
 * English mode.
 */
#include "common/LocalConfig.h"

#include "common/JsonFile.h"
#include "common/LangText.h"
#include "common/Paths.h"

Json::Value ReadLocalConfig(const std::string& key) {
    Json::Value root;
    std::string why;
    if (!ReadJsonFile(GetExeDir() + "LocalConfig.json", root, why)) return Json::Value();
    // JsonCpp does not accept a string index on an array or a plain value.
    if (!root.isObject()) return Json::Value();
    if (g_englishMode) {
        const Json::Value& english = root[key + "_EN"];
        if (!english.isNull()) return english;
    }
    return root[key];
}
