#include "printdata/PassBlockPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace {

size_t PageSize()
{
    static const size_t page = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t{4096};
    }();
    return page;
}

// One populate call holds the process's memory map for all its pages (most of a second for a
// nine-board block); any other thread that maps or unmaps memory meanwhile, the UI thread's paints
// among them, waits for it. Slices of a few megabytes let such a thread in between them.
constexpr size_t kPopulateSliceBytes = size_t{2} << 20;

void PrefaultRange(uint8_t* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    size_t done = 0;
    while (done < bytes) {
        const size_t slice = std::min(kPopulateSliceBytes, bytes - done);
        if (madvise(data + done, slice, MADV_POPULATE_WRITE) != 0)
            break;
        done += slice;
    }
    if (done >= bytes)
        return;
    data += done;
    bytes -= done;
#endif
    // Kernels without populate-on-advice: a write per page does the same (the pages are zero).
    const size_t page = PageSize();
    for (size_t i = 0; i < bytes; i += page)
        reinterpret_cast<volatile uint8_t*>(data)[i] = 0;
}

} // namespace

std::unique_ptr<PassBlockBuffer> PassBlockBuffer::Map(size_t bytes)
{
    // Small pages: asking for huge ones made the kernel compact memory at every fault here, ten
    // times slower than faulting small pages in.
    const size_t page = PageSize();
    const size_t rounded = std::max(page, (bytes + page - 1) / page * page);
    void* p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<PassBlockBuffer>(new PassBlockBuffer(static_cast<uint8_t*>(p), rounded));
}

PassBlockBuffer::~PassBlockBuffer()
{
    if (data_)
        munmap(data_, bytes_);
}

void PrefaultPages(uint8_t* data, size_t bytes)
{
    // One thread: faults of one process contend for its memory map, so more threads gain nothing.
    PrefaultRange(data, bytes);
}

PassBlockLease::~PassBlockLease()
{
    WaitResident();
    if (pool_)
        pool_->GiveBack(std::move(buffers_));
}

void PassBlockLease::WaitResident()
{
    if (prefault_.joinable())
        prefault_.join();
}

void PassBlockLease::StartPrefault(size_t bytes)
{
    std::vector<uint8_t*> fresh;
    for (size_t i = 1; i < buffers_.size(); ++i)
        if (buffers_[i]->Fresh())
            fresh.push_back(buffers_[i]->Data());
    if (fresh.empty())
        return;
    try {
        prefault_ = std::thread([fresh, bytes] {
            for (uint8_t* data : fresh)
                PrefaultPages(data, bytes);
        });
    } catch (const std::system_error&) {
        // No thread: the pages fault in when first written.
    }
}

std::unique_ptr<PassBlockLease> PassBlockPool::Take(int count, size_t bytes)
{
    std::vector<std::unique_ptr<PassBlockBuffer>> taken, unfit;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& b : kept_) {
            if (taken.size() < static_cast<size_t>(count) && b->Bytes() >= bytes)
                taken.push_back(std::move(b));
            else
                unfit.push_back(std::move(b));
        }
        kept_.clear();
    }
    // What does not fit is freed now, so the new mappings do not come on top of it.
    unfit.clear();
    while (taken.size() < static_cast<size_t>(count)) {
        auto buffer = PassBlockBuffer::Map(bytes);
        if (!buffer) {
            // The buffers mapped so far are kept for the next attempt.
            GiveBack(std::move(taken));
            return nullptr;
        }
        taken.push_back(std::move(buffer));
    }
    std::unique_ptr<PassBlockLease> lease(new PassBlockLease(shared_from_this(), std::move(taken)));
    lease->StartPrefault(bytes);
    return lease;
}

size_t PassBlockPool::KeptBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& b : kept_)
        n += b->Bytes();
    return n;
}

void PassBlockPool::Release()
{
    std::vector<std::unique_ptr<PassBlockBuffer>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped = std::move(kept_);
        kept_.clear();
    }
}

void PassBlockPool::GiveBack(std::vector<std::unique_ptr<PassBlockBuffer>> buffers)
{
    if (buffers.empty())
        return;
    auto total = [](const std::vector<std::unique_ptr<PassBlockBuffer>>& v) {
        size_t n = 0;
        for (const auto& b : v)
            n += b->Bytes();
        return n;
    };
    std::vector<std::unique_ptr<PassBlockBuffer>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Two jobs of one engine at once: the larger set is kept, the other unmapped on return.
        if (total(buffers) > total(kept_)) {
            dropped = std::move(kept_);
            kept_ = std::move(buffers);
        } else {
            dropped = std::move(buffers);
        }
    }
}
