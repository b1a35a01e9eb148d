/*
 * Keeps one process-wide table from id to stored bytes, with each access under its mutex. Loading
 * goes through FindResource, which releases the lock before LoadResource copies and unscrambles
 * the bytes. The table holds only pointers and has no removal, so registered bytes must stay in
 * place and unchanged for the rest of the run.
 */
#include "platform/res/Resources.h"

#include <map>
#include <mutex>

namespace platform::res {
namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, ResourceData, std::less<>> entries;
};

Registry& TheRegistry() {
    // Built on first use, so registering before main does not depend on the order in which globals
    // are set up.
    static Registry registry;
    return registry;
}

}  // namespace

bool RegisterResource(std::string_view id, const uint8_t* bytes, size_t size, bool scrambled) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.entries.emplace(std::string(id), ResourceData{bytes, size, scrambled}).second;
}

std::optional<ResourceData> FindResource(std::string_view id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.entries.find(id);
    if (it == r.entries.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<uint8_t>> LoadResource(std::string_view id) {
    auto found = FindResource(id);
    if (!found) return std::nullopt;
    std::vector<uint8_t> out(found->bytes, found->bytes + found->size);
    if (found->scrambled) UnscrambleBytes(out.data(), out.size());
    return out;
}

std::optional<std::string> LoadResourceText(std::string_view id) {
    auto bytes = LoadResource(id);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::vector<std::string> ListResources(std::string_view prefix) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<std::string> ids;
    // Ids with a common prefix are neighbours in sorted order, so the first mismatch ends the
    // search.
    for (auto it = r.entries.lower_bound(prefix); it != r.entries.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        ids.push_back(it->first);
    }
    return ids;
}

}  // namespace platform::res
