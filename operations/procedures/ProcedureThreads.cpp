/*
 * Keeps a list of running threads, each paired with a done flag that its wrapper sets after the
 * body. Start and Count first join the entries whose flag is set, under the lock. StopAndJoin
 * closes the list to new starts and waits for the rest.
 */
#include "operations/procedures/ProcedureThreads.h"

bool ProcedureThreads::Start(std::function<void()> body)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (stopping_.load()) return false;
    ReapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({std::thread([body = std::move(body), done] {
                            body();
                            done->store(true);
                        }),
                        done});
    return true;
}

void ProcedureThreads::ReapFinished()
{
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

void ProcedureThreads::StopAndJoin()
{
    std::list<Entry> running;
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        // The entries are taken out so that joining happens without the lock; a body calling Start
        // or Count meanwhile would otherwise deadlock.
        running.swap(threads_);
    }
    for (Entry& e : running)
        if (e.thread.joinable()) e.thread.join();
}

size_t ProcedureThreads::Count()
{
    std::lock_guard<std::mutex> hold(lock_);
    ReapFinished();
    return threads_.size();
}
