#pragma once
// A raw Ethernet port on one adapter: the board link's only way to the wire.
// Implementations: PcapPort (libpcap) and MemoryPort (in-process, for tests and the simulator).
// All calls may come from several threads; Open and Close must not race a Receive on the same port.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/RawFrame.h"

class RawPort {
public:
    virtual ~RawPort() = default;

    // Opens the named adapter (promiscuous); 0 on success, -1 on failure (see LastError).
    virtual int Open(const std::string& adapter) = 0;
    virtual bool IsOpen() const = 0;
    // Sends one whole frame; 0 on success, -1 on failure or when the port is closed.
    virtual int Send(const uint8_t* frame, size_t length) = 0;
    // Waits up to timeoutMs for one frame: 1 with a frame, 0 when none came, -1 when closed or on error.
    virtual int Receive(RawFrame& frame, int timeoutMs) = 0;
    // Sends a run of band records (see BandRecord.h). With `paced` each frame leaves when its
    // time stamp, counted from the first record's, is due; else as fast as the adapter takes them.
    // Returns the number of bytes of whole records sent; less than `length` on failure or on a
    // malformed record.
    virtual size_t TransmitRecords(const uint8_t* records, size_t length, bool paced) = 0;
    virtual void Close() = 0;
    // Text of the last failure, for the log.
    virtual std::string LastError() const = 0;
    // Name given to the last successful Open.
    virtual std::string AdapterName() const = 0;
};

// Makes a fresh, closed port; the board link owns one per board.
using RawPortFactory = std::function<std::unique_ptr<RawPort>()>;
