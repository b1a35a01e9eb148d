#pragma once
// The frames of one band in one block: a band of a wide job is tens of thousands of 832-byte frames,
// and holding each in an allocation of its own made the simulated board slow and hungry. A frame
// not (yet) held reads as an empty view.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

    // `count` frame slots, none held.
    void Reset(size_t count)
    {
        bytes_.assign(count * kFrameBytes, 0);
        held_.assign(count, 0);
        inOrder_ = 0;
    }
    // Holds a frame (its first kFrameBytes bytes) in slot `index`, which must exist.
    void Put(size_t index, const uint8_t* frame)
    {
        std::copy_n(frame, kFrameBytes, bytes_.data() + index * kFrameBytes);
        held_[index] = 1;
        while (inOrder_ < held_.size() && held_[inOrder_] != 0) ++inOrder_;
    }
    // Appends a held frame (tests lay passes out by hand); shorter frames are padded with zeros.
    void Append(const uint8_t* frame, size_t length)
    {
        const size_t at = held_.size();
        bytes_.resize(bytes_.size() + kFrameBytes, 0);
        held_.push_back(0);
        std::copy_n(frame, std::min(length, kFrameBytes), bytes_.data() + at * kFrameBytes);
        held_[at] = 1;
        while (inOrder_ < held_.size() && held_[inOrder_] != 0) ++inOrder_;
    }
    void Append(const std::vector<uint8_t>& frame) { Append(frame.data(), frame.size()); }
    // A held frame's bytes, writable (tests build frames in place).
    uint8_t* Mutable(size_t index) { return bytes_.data() + index * kFrameBytes; }

    size_t size() const { return held_.size(); }
    bool empty() const { return held_.empty(); }
    bool Held(size_t index) const { return index < held_.size() && held_[index] != 0; }
    // Slots held from 0 without a gap.
    size_t HeldInOrder() const { return inOrder_; }
    FrameView operator[](size_t index) const
    {
        return Held(index) ? FrameView(bytes_.data() + index * kFrameBytes, kFrameBytes) : FrameView();
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, held_.size()); }

private:
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> held_;
    size_t inOrder_ = 0;
};
