#pragma once
// Built-in resources: files under resources/ compiled into the program by the
// CMake function zorvik_resources (cmake/Resources.cmake) and found by id.
// The id is the file's path below resources/ ("codec/servercfg.xml"); a file
// may carry a second id such as "219".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/res/ResourceKey.h"

namespace platform::res {

struct ResourceData {
    const uint8_t* bytes;  // as stored: scrambled when `scrambled`
    size_t size;
    bool scrambled;
};

// Called by the generated code before main. False when the id is taken (the first stays).
bool RegisterResource(std::string_view id, const uint8_t* bytes, size_t size, bool scrambled);

// The stored bytes, or nothing when no resource has the id.
std::optional<ResourceData> FindResource(std::string_view id);

// The plain contents (unscrambled when stored scrambled), or nothing when missing.
std::optional<std::vector<uint8_t>> LoadResource(std::string_view id);
std::optional<std::string> LoadResourceText(std::string_view id);

// Ids that start with the prefix, sorted; e.g. "codec/" lists one embedded folder.
std::vector<std::string> ListResources(std::string_view prefix = "");

}  // namespace platform::res
