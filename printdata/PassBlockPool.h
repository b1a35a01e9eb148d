#pragma once
// The pass block buffers of an engine, kept from one job to the next. A pass block of a wide job
// is hundreds of megabytes; mapping it anew per job costs more in first-touch page faults than the
// job spends clearing it, so a job gives its buffers back and the next job of the same or a smaller
// size takes them as they are. New buffers are made resident ahead of use: the first when it is
// taken, the others on a background thread while the first pass is produced.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PassBlockPool;

// One mapped buffer; unmapped when destroyed.
class PassBlockBuffer {
public:
    // Null when the mapping is refused (no address space or memory).
    static std::unique_ptr<PassBlockBuffer> Map(size_t bytes);
    ~PassBlockBuffer();
    PassBlockBuffer(const PassBlockBuffer&) = delete;
    PassBlockBuffer& operator=(const PassBlockBuffer&) = delete;

    uint8_t* Data() const { return data_; }
    size_t Bytes() const { return bytes_; }
    // Never written since it was mapped: every byte reads zero and no page is resident yet.
    bool Fresh() const { return fresh_; }
    void MarkUsed() { fresh_ = false; }

private:
    PassBlockBuffer(uint8_t* data, size_t bytes) : data_(data), bytes_(bytes) {}
    uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
    bool fresh_ = true;
};

// Makes `bytes` at `data` resident and writable (zero pages stay zero).
void PrefaultPages(uint8_t* data, size_t bytes);

// The ring buffers one job holds; given back to the pool when destroyed.
class PassBlockLease {
public:
    ~PassBlockLease();
    PassBlockLease(const PassBlockLease&) = delete;
    PassBlockLease& operator=(const PassBlockLease&) = delete;

    int Count() const { return static_cast<int>(buffers_.size()); }
    PassBlockBuffer& Buffer(int i) { return *buffers_[static_cast<size_t>(i)]; }
    // Buffers after the first are made resident on a background thread; waits for that to end.
    void WaitResident();

private:
    friend class PassBlockPool;
    PassBlockLease(std::shared_ptr<PassBlockPool> pool, std::vector<std::unique_ptr<PassBlockBuffer>> buffers)
        : pool_(std::move(pool)), buffers_(std::move(buffers))
    {
    }
    void StartPrefault(size_t bytes);

    std::shared_ptr<PassBlockPool> pool_;
    std::vector<std::unique_ptr<PassBlockBuffer>> buffers_;
    std::thread prefault_;
};

class PassBlockPool : public std::enable_shared_from_this<PassBlockPool> {
public:
    static std::shared_ptr<PassBlockPool> Create() { return std::shared_ptr<PassBlockPool>(new PassBlockPool()); }

    // `count` buffers of at least `bytes` each: the kept ones when there are enough and they are
    // large enough, else new mappings (kept ones that do not fit are unmapped first). New buffers
    // after the first are made resident in the background. Null when a mapping is refused.
    std::unique_ptr<PassBlockLease> Take(int count, size_t bytes);
    // Bytes held for the next job (not lent to a job).
    size_t KeptBytes() const;
    // Unmaps the kept buffers; buffers lent to a job are unmapped when the job gives them back.
    void Release();

private:
    friend class PassBlockLease;
    PassBlockPool() = default;
    void GiveBack(std::vector<std::unique_ptr<PassBlockBuffer>> buffers);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<PassBlockBuffer>> kept_;
};
