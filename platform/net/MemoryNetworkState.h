#pragma once
// Shared state of a MemoryNetwork; ports keep it alive.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/MemoryHub.h"

struct MemoryNetworkState {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<MemoryHub>> hubs;

    std::shared_ptr<MemoryHub> Find(const std::string& adapter);
    std::shared_ptr<MemoryHub> Add(const std::string& adapter);
};
