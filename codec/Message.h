#pragma once
// A message instance: value slots of every parameter, the frame image and the users' lock.
#include <atomic>
#include <cstdint>
#include <memory>

#include "codec/CodecTypes.h"
#include "common/CriticalSection.h"

class Decode;

// One 32-byte value slot. The number (bytes 0-7) and the field bytes (8-31) are atomic words so
// that the receive threads' decoding, the setters and the readers never race; a consistent set
// of values still needs the instance lock.
struct _ParameterValue {
    std::atomic<uint64_t> number{0};
    std::atomic<uint64_t> field[3] = {};
};
static_assert(sizeof(_ParameterValue) == 32, "value slot is 32 bytes");
static_assert(std::atomic<uint64_t>::is_always_lock_free, "8-byte atomics must be lock free");

struct _Message {
    const MessageDescriptor* msgdef = nullptr;     // shared definition, owned by the codec
    std::unique_ptr<_ParameterValue[]> values;     // parmCount slots
    std::unique_ptr<std::atomic<uint64_t>[]> overflow;  // bytes beyond 24 of long byte fields
    uint8_t rawbuf[kRawBufferSize] = {};           // frame image kept by the users of the message
    CriticalSection lock;                          // taken by users, never by the codec
    Decode* owner = nullptr;                       // the codec that created it and frees it

    explicit _Message(const MessageDescriptor* def);
    _Message(const _Message&) = delete;
    _Message& operator=(const _Message&) = delete;

    int parmCount() const { return msgdef ? static_cast<int>(msgdef->parmCount) : 0; }
    const _ParameterDescriptor& parm(int i) const { return msgdef->parms[i]; }

    uint64_t number(int i) const { return values[i].number.load(std::memory_order_relaxed); }
    void setNumber(int i, uint64_t bits) { values[i].number.store(bits, std::memory_order_relaxed); }

    // Field bytes of parameter i: capacity is max(24, byte count).
    std::size_t fieldCapacity(int i) const;
    void readField(int i, uint8_t* out, std::size_t n, std::size_t from = 0) const;
    void writeField(int i, const uint8_t* in, std::size_t n, std::size_t from = 0);
    void fillField(int i, uint8_t byte, std::size_t n);
};
