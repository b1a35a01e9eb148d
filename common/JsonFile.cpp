/*
 * ReadJsonFile loads the text and hands it to ParseJsonText, which turns both a reported syntax
 * error and a thrown exception into false plus a reason. Both clear root and why at the start, so
 * nothing from an earlier call remains.
 */
#include "common/JsonFile.h"

#include <json/reader.h>

#include <exception>
#include <memory>

#include "common/LogFile.h"
#include "platform/os/Files.h"

bool ParseJsonText(const std::string& text, Json::Value& root, std::string& why)
{
    root = Json::Value();
    why.clear();
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    // JsonCpp throws when the nesting passes this limit, which is one reason for the catch blocks
    // below.
    builder["stackLimit"] = kJsonNestingLimit;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &why)) {
            if (why.empty()) why = "not valid JSON";
            return false;
        }
        // Parsing fills a local value first, so a half-built tree never reaches the caller.
        root = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "the JSON parser failed";
    }
    root = Json::Value();
    return false;
}

bool ReadJsonFile(const std::string& path, Json::Value& root, std::string& why)
{
    root = Json::Value();
    why.clear();
    std::string text;
    // This returns before why is filled, so an empty reason tells the caller that there was no
    // text to parse.
    if (!platform::ReadFile(path, text) || text.empty()) return false;
    if (ParseJsonText(text, root, why)) return true;
    AppendLogLine("JSON file not read, defaults used: " + path + ": " + why, nullptr);
    return false;
}
