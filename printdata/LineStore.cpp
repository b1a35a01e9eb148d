/*
 * Holds image lines in ring buffers that lines enter by number and passes read by segment. A line
 * number gives its phase by remainder and its ring row by quotient, so rows are reused once the
 * ring is full. CountDrops and ClearSegment address the same segment for a given pass, so counting
 * has to come before clearing. The methods take no lock on the shared rings.
 */
#include "printdata/LineStore.h"

#include "printdata/BitCopy.h"
#include "printdata/HeadLayout.h"
#include "printdata/HeadRowArrange.h"

#include <cstring>
#include <new>

std::unique_ptr<LineStore> LineStore::Create(const HeadLayout& layout, int lineBytes, int phaseProduct,
                                             int segments, int yMultiple, int segmentRows,
                                             const PrnJobParams* job, bool lineOrderFlag)
{
    if (lineBytes <= 0 || segments <= 0 || segmentRows <= 0 || yMultiple < 1 || yMultiple > kMaxPhases
        || layout.GetChannels() < 1)
        return nullptr;
    std::unique_ptr<LineStore> store(new (std::nothrow) LineStore());
    if (!store)
        return nullptr;
    store->job_ = job;
    store->phases_ = yMultiple;
    store->phaseProduct_ = phaseProduct;
    store->phaseGroups_ = phaseProduct / yMultiple;
    store->channels_ = layout.GetChannels();
    store->segments_ = segments;
    store->segmentRows_ = segmentRows;
    store->lineBytes_ = lineBytes;
    // Widened before multiplying, so rows times segments is not computed in 32 bits.
    store->ringLines_ = int64_t{segmentRows} * segments;
    store->ringBytes_ = static_cast<size_t>(lineBytes) * static_cast<size_t>(store->ringLines_);
    store->order_.resize(static_cast<size_t>(yMultiple));
    for (int i = 0; i < yMultiple; ++i)
        store->order_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    if (yMultiple == 4 && !lineOrderFlag) {
        store->order_[2] = 3;
        store->order_[3] = 2;
    }
    size_t count = static_cast<size_t>(store->channels_) * static_cast<size_t>(yMultiple);
    store->rings_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // The trailing parentheses zero the ring, so lines not yet written read as blank. If one
        // allocation fails, the rings already made are freed with the store.
        std::unique_ptr<uint8_t[]> ring(new (std::nothrow) uint8_t[store->ringBytes_]());
        if (!ring)
            return nullptr;
        store->rings_.push_back(std::move(ring));
    }
    return store;
}

LineStore::~LineStore() = default;

int LineStore::PassPhase(int pass) const
{
    return InterleaveOrder(phases_, pass % phases_);
}

size_t LineStore::SegmentOffset(int segment) const
{
    return static_cast<size_t>(segment) * static_cast<size_t>(segmentRows_) * static_cast<size_t>(lineBytes_);
}

uint8_t* LineStore::LinePointer(int channel, int64_t line)
{
    if (channel < 0 || channel >= channels_ || line < 0)
        return nullptr;
    int phase = order_[static_cast<size_t>(line % phases_)];
    int64_t ringLine = (line / phases_) % ringLines_;
    return Ring(channel, phase) + static_cast<size_t>(ringLine) * static_cast<size_t>(lineBytes_);
}

uint8_t* LineStore::WriteLine(int channel, int64_t line, const uint8_t* source, int64_t sourceBit,
                              int64_t bitCount, int64_t destinationBit)
{
    uint8_t* dst = LinePointer(channel, line);
    // Nothing to copy still returns the line; null means a bad channel or a negative line number.
    if (!dst || !source || bitCount <= 0)
        return dst;
    // Never write past the end of the line.
    int64_t room = int64_t{lineBytes_} * 8 - destinationBit;
    if (destinationBit < 0 || room <= 0)
        return dst;
    BitCopy(source, sourceBit, dst, destinationBit, bitCount < room ? bitCount : room);
    return dst;
}

void LineStore::FillLineTable(int channel, int pass, uint8_t** table, int mode)
{
    if (channel < 0 || channel >= channels_ || !table || pass < 0)
        return;
    for (int i = 0; i < segments_ && i < kTableEntries; ++i) {
        // The table begins one segment after the pass's own, which comes last when all fit: with 4
        // segments, pass 5 lists 2, 3, 0, 1.
        int segment = (pass + 1 + i) % segments_;
        if (mode == 0 || mode == 1) {
            // Mode 0 takes the phase from the interleave order, mode 1 from the plain remainder.
            // Both are used directly as ring numbers, without order_.
            int phase = mode == 0 ? PassPhase(pass) : pass % phases_;
            table[i] = Ring(channel, phase) + SegmentOffset(segment);
        } else {
            // Each phase fills its own run of segments_ entries: with 4 segments, entry 1 of phase
            // 2 is at index 9. Entries beyond kTableEntries are left out.
            for (int j = 0; j < phases_ && i + j * segments_ < kTableEntries; ++j)
                table[i + j * segments_] = Ring(channel, j) + SegmentOffset(segment);
        }
    }
}

void LineStore::CountDrops(int pass, int channel, uint64_t counts[3]) const
{
    if (channel < 0 || channel >= channels_ || !counts || pass < 0)
        return;
    size_t offset = SegmentOffset(pass % segments_);
    size_t bytes = static_cast<size_t>(segmentRows_) * static_cast<size_t>(lineBytes_);
    for (int p = 0; p < phases_; ++p) {
        const uint8_t* data = Ring(channel, p) + offset;
        // A segment's rows are contiguous within a ring, so one call per phase covers them.
        CountLineDrops(data, bytes, counts);
    }
}

int64_t LineStore::PassesForLines(int64_t lines) const
{
    int64_t perPass = int64_t{segmentRows_} * phases_;
    if (lines <= 0)
        return 0;
    // Rounds up: with 100 rows and 4 phases, 401 lines need 2 passes.
    return (lines + perPass - 1) / perPass;
}

void LineStore::ClearSegment(int pass)
{
    if (pass < 0)
        return;
    size_t offset = SegmentOffset(pass % segments_);
    size_t bytes = static_cast<size_t>(segmentRows_) * static_cast<size_t>(lineBytes_);
    // Clears the segment in every channel, while CountDrops handles one, so all channels must be
    // counted first.
    for (auto& ring : rings_)
        std::memset(ring.get() + offset, 0, bytes);
}
