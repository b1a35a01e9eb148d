/*
 * Keeps a map from adapter names to hubs and makes ports that look their hub up in it. The map
 * sits in a shared state object that the network, its ports and its factories hold together, so
 * ports keep working after the network object is gone.
 */
#include "platform/net/MemoryNetwork.h"

#include <map>
#include <mutex>

#include "platform/net/MemoryNetworkState.h"

std::shared_ptr<MemoryHub> MemoryNetworkState::Find(const std::string& adapter) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = hubs.find(adapter);
    return it == hubs.end() ? nullptr : it->second;
}

std::shared_ptr<MemoryHub> MemoryNetworkState::Add(const std::string& adapter) {
    std::lock_guard<std::mutex> lock(mutex);
    // A new name first gets a null entry, filled on the next line. A known name keeps its hub, so
    // ports already joined stay on the same segment.
    auto& hub = hubs[adapter];
    if (!hub) hub = std::make_shared<MemoryHub>(adapter);
    return hub;
}

MemoryNetwork::MemoryNetwork() : state_(std::make_shared<MemoryNetworkState>()) {}
MemoryNetwork::~MemoryNetwork() = default;

void MemoryNetwork::AddAdapter(const std::string& adapter) { state_->Add(adapter); }

std::unique_ptr<MemoryPort> MemoryNetwork::Attach(const std::string& adapter) {
    state_->Add(adapter);
    auto port = CreatePort();
    port->Open(adapter);
    return port;
}

std::unique_ptr<MemoryPort> MemoryNetwork::CreatePort() {
    return std::unique_ptr<MemoryPort>(new MemoryPort(state_, nullptr));
}

RawPortFactory MemoryNetwork::Factory() {
    // Captures the state rather than `this`, so the factory may outlive the network.
    auto state = state_;
    return [state]() -> std::unique_ptr<RawPort> {
        return std::unique_ptr<RawPort>(new MemoryPort(state, nullptr));
    };
}

std::vector<std::string> MemoryNetwork::AdapterNames() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<std::string> names;
    for (auto& [name, hub] : state_->hubs) names.push_back(name);
    return names;
}
