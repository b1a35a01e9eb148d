#pragma once
// The frames of one band in one block: a band of a wide job is tens of thousands of 832-byte frames,
// and holding each in an allocation of its own made the simulated board slow and hungry. A frame
// not (yet) held reads as an empty view. Copies share the bytes until one of them writes: a fired
// band kept for the tests and each look at the board's state cost nothing, where a copy of a wide
// band (50 MB) held the board's lock long enough for the host to give up on its answers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class FrameView {
public:
    FrameView() = default;
    FrameView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    std::vector<uint8_t> ToVector() const { return std::vector<uint8_t>(begin(), end()); }

    friend bool operator==(const FrameView& a, const FrameView& b)
    {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const FrameView& a, const std::vector<uint8_t>& b)
    {
        return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

class FrameBlock {
public:
    static constexpr size_t kFrameBytes = 832;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FrameView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FrameView;
        const_iterator(const FrameBlock* block, size_t index) : block_(block), index_(index) {}
        FrameView operator*() const { return (*block_)[index_]; }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }
        bool operator!=(const const_iterator& o) const { return index_ != o.index_; }

    private:
        const FrameBlock* block_;
        size_t index_;
    };

    FrameBlock() = default;
    // A copy shares the bytes; both sides clone them before their next write. Sharing is marked on
    // both rather than read from the pointer's count, which another thread may be dropping.
    FrameBlock(const FrameBlock& other) : block_(other.block_), shared_(true) { other.shared_ = true; }
    FrameBlock(FrameBlock&& other) noexcept : block_(std::move(other.block_)), shared_(other.shared_) {}
    FrameBlock& operator=(const FrameBlock& other)
    {
        if (this != &other) {
            block_ = other.block_;
            shared_ = other.shared_ = true;
        }
        return *this;
    }
    FrameBlock& operator=(FrameBlock&& other) noexcept
    {
        block_ = std::move(other.block_);
        shared_ = other.shared_;
        return *this;
    }

    // `count` frame slots, none held. The bytes of a slot are written only when a frame comes, and
    // the block of the last band is reused when no copy holds it: zeroing and faulting in a fresh
    // 50 MB for each band kept the board from answering for seconds on a busy machine.
    void Reset(size_t count)
    {
        if (!block_ || shared_) block_ = std::make_shared<Block>();
        shared_ = false;
        block_->held.clear();
        block_->Reserve(count);
        block_->held.assign(count, 0);
        block_->inOrder = 0;
    }
    // Holds a frame (its first kFrameBytes bytes) in slot `index`, which must exist.
    void Put(size_t index, const uint8_t* frame)
    {
        Block& b = Own();
        std::copy_n(frame, kFrameBytes, b.Slot(index));
        b.held[index] = 1;
        b.Advance();
    }
    // Appends a held frame (tests lay passes out by hand); shorter frames are padded with zeros.
    void Append(const uint8_t* frame, size_t length)
    {
        Block& b = Own();
        const size_t at = b.held.size();
        b.Reserve(at + 1);
        b.held.push_back(1);
        const size_t n = std::min(length, kFrameBytes);
        std::copy_n(frame, n, b.Slot(at));
        std::fill_n(b.Slot(at) + n, kFrameBytes - n, uint8_t(0));
        b.Advance();
    }
    void Append(const std::vector<uint8_t>& frame) { Append(frame.data(), frame.size()); }
    // A held frame's bytes, writable (tests build frames in place).
    uint8_t* Mutable(size_t index) { return Own().Slot(index); }

    size_t size() const { return block_ ? block_->held.size() : 0; }
    bool empty() const { return size() == 0; }
    bool Held(size_t index) const { return index < size() && block_->held[index] != 0; }
    // Slots held from 0 without a gap.
    size_t HeldInOrder() const { return block_ ? block_->inOrder : 0; }
    FrameView operator[](size_t index) const
    {
        return Held(index) ? FrameView(block_->Slot(index), kFrameBytes) : FrameView();
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;  // slots not held are left unwritten
        size_t capacity = 0;               // room for this many frames
        std::vector<uint8_t> held;
        size_t inOrder = 0;

        Block() = default;
        Block(const Block& o) : capacity(o.held.size()), held(o.held), inOrder(o.inOrder)
        {
            bytes.reset(new uint8_t[capacity * kFrameBytes]);
            for (size_t i = 0; i < held.size(); ++i)
                if (held[i] != 0) std::copy_n(o.Slot(i), kFrameBytes, Slot(i));
        }
        Block& operator=(const Block&) = delete;

        uint8_t* Slot(size_t index) const { return bytes.get() + index * kFrameBytes; }
        // Room for `count` frames; the held frames stay when it grows.
        void Reserve(size_t count)
        {
            if (count <= capacity) return;
            const size_t room = std::max(count, held.size() == count - 1 ? 2 * capacity : count);
            std::unique_ptr<uint8_t[]> grown(new uint8_t[room * kFrameBytes]);
            for (size_t i = 0; i < held.size() && i < capacity; ++i)
                if (held[i] != 0) std::copy_n(Slot(i), kFrameBytes, grown.get() + i * kFrameBytes);
            bytes = std::move(grown);
            capacity = room;
        }
        void Advance()
        {
            while (inOrder < held.size() && held[inOrder] != 0) ++inOrder;
        }
    };
    // The block, this copy's own before it is written.
    Block& Own()
    {
        if (!block_)
            block_ = std::make_shared<Block>();
        else if (shared_)
            block_ = std::make_shared<Block>(*block_);
        shared_ = false;
        return *block_;
    }

    std::shared_ptr<Block> block_;
    mutable bool shared_ = false;
};
