// JSON files as a user or a damaged disk may leave them ("LocalConfig.json", "NozzleDis.json"):
// the one reader must answer every input with a value or a reason, never an exception or a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/JsonFile.h"

namespace {

// Walks the value as the readers of the files do.
void Walk(const Json::Value& v, int depth)
{
    if (depth > kJsonNestingLimit + 1) __builtin_trap();
    if (v.isObject()) {
        for (const std::string& name : v.getMemberNames()) Walk(v[name], depth + 1);
    } else if (v.isArray()) {
        for (const Json::Value& item : v) Walk(item, depth + 1);
    } else if (v.isString() || v.isNumeric() || v.isBool()) {
        (void)v.asString();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value root;
    std::string why;
    if (ParseJsonText(text, root, why)) {
        Walk(root, 0);
    } else if (why.empty() || !root.isNull()) {
        __builtin_trap();
    }
    return 0;
}
