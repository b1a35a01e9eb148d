#pragma once
// A set of named in-process adapters. The program side gets closed ports (Factory) that open an
// adapter by name; the far side (a simulated board) attaches to an adapter and gets an open port.
#include <memory>
#include <string>
#include <vector>

#include "platform/net/MemoryPort.h"

struct MemoryNetworkState;

class MemoryNetwork {
public:
    MemoryNetwork();
    ~MemoryNetwork();

    // Adds the adapter when it is new (idempotent).
    void AddAdapter(const std::string& adapter);
    // An open port on the adapter (added when new).
    std::unique_ptr<MemoryPort> Attach(const std::string& adapter);
    // A closed port that can open any adapter of this network.
    std::unique_ptr<MemoryPort> CreatePort();
    RawPortFactory Factory();
    std::vector<std::string> AdapterNames() const;

private:
    std::shared_ptr<MemoryNetworkState> state_;
};
