/*
 * Stores the field bytes of a message's parameters in 64-bit atomic words. The first
 * kSlotFieldBytes of a field lie in the parameter's own slot, and the rest go to one overflow
 * block shared by the parameters, at the offset the definition gives. Filling goes through
 * writing, which sends each byte to the right place. Accesses are relaxed and work byte by byte,
 * so a reader can meet a field that another thread has only partly updated.
 */
#include "codec/Message.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte 0 is the low byte of a word on any host: position 10 is word 1, shifted by 16.
uint8_t LoadByte(const std::atomic<uint64_t>* words, std::size_t pos)
{
    return static_cast<uint8_t>(words[pos / 8].load(std::memory_order_relaxed) >> (8 * (pos % 8)));
}

// Writes one byte of a word without disturbing its neighbours written by other threads.
void StoreByte(std::atomic<uint64_t>* words, std::size_t pos, uint8_t byte)
{
    std::atomic<uint64_t>& w = words[pos / 8];
    const unsigned shift = 8 * (pos % 8);
    const uint64_t mask = uint64_t{0xFF} << shift;
    uint64_t old = w.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        // A failed exchange loads the current word into old, so next is rebuilt from the
        // neighbours' latest bytes.
        next = (old & ~mask) | (uint64_t{byte} << shift);
    } while (!w.compare_exchange_weak(old, next, std::memory_order_relaxed));
}

}  // namespace

// A null definition gives a message with no parameters and no overflow block.
_Message::_Message(const MessageDescriptor* def) : msgdef(def)
{
    const uint32_t count = def ? def->parmCount : 0;
    values = std::make_unique<_ParameterValue[]>(count);
    const uint32_t words = def ? def->overflowSize / 8 : 0;
    if (words)
        overflow = std::make_unique<std::atomic<uint64_t>[]>(words);
    for (uint32_t w = 0; w < words; ++w)
        overflow[w].store(0, std::memory_order_relaxed);
}

// Small fields still have the whole slot to use, so the capacity can exceed byteCount.
std::size_t _Message::fieldCapacity(int i) const
{
    return std::max<std::size_t>(kSlotFieldBytes, parm(i).byteCount);
}

void _Message::readField(int i, uint8_t* out, std::size_t n, std::size_t from) const
{
    const std::size_t cap = fieldCapacity(i);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t pos = from + k;
        // Reading past the capacity gives zeros, while writeField drops bytes that fall there.
        if (pos >= cap)
            out[k] = 0;
        else if (pos < kSlotFieldBytes)
            out[k] = LoadByte(values[i].field, pos);
        else
            out[k] = LoadByte(overflow.get(), msgdef->overflowOffset[i] + pos - kSlotFieldBytes);
    }
}

void _Message::writeField(int i, const uint8_t* in, std::size_t n, std::size_t from)
{
    const std::size_t cap = fieldCapacity(i);
    for (std::size_t k = 0; k < n && from + k < cap; ++k) {
        const std::size_t pos = from + k;
        if (pos < kSlotFieldBytes)
            StoreByte(values[i].field, pos, in[k]);
        else
            StoreByte(overflow.get(), msgdef->overflowOffset[i] + pos - kSlotFieldBytes, in[k]);
    }
}

void _Message::fillField(int i, uint8_t byte, std::size_t n)
{
    for (std::size_t k = 0; k < n && k < fieldCapacity(i); ++k)
        writeField(i, &byte, 1, k);
}
