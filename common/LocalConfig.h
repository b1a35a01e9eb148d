#pragma once
// "LocalConfig.json" beside the program: window title ("ShowTitle") and material names
// ("materialdef"), each optionally with an English form under key + "_EN".

#include <json/value.h>

#include <string>

// The value under the key; in English mode the key + "_EN" value when it is present and not
// null. Null when the file is missing or not valid JSON. Callers check the type.
Json::Value ReadLocalConfig(const std::string& key);
