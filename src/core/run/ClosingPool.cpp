/*
 * Queues files under one mutex for up to most_ threads, which close them with the mutex released;
 * the queue and idle_ together tell wait when nothing is left open.
 */
#include "core/run/ClosingPool.h"

#include <exception>

namespace morvel {

ClosingPool::~ClosingPool()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : threads_)
        t.join(); // a thread ends only with the queue empty
}

void ClosingPool::close(File file) noexcept
{
    std::unique_lock lock(mutex_);
    if (idle_ == 0 && threads_.size() < most_) {
        try {
            threads_.emplace_back([this] { work(); });
            // Counted as idle before it first runs, since work only adjusts the count around a
            // close.
            ++idle_;
        } catch (const std::exception&) {
            // no thread to be had: closed below, here, as without a pool
        }
    }
    if (threads_.empty()) {
        lock.unlock();
        file.closeQuietly();
        return;
    }
    try {
        queue_.push_back(std::move(file));
    } catch (const std::bad_alloc&) {
        // A failed allocation throws before the move, so the file is still here to close.
        lock.unlock();
        file.closeQuietly();
        return;
    }
    lock.unlock();
    queued_.notify_one();
}

void ClosingPool::wait() noexcept
{
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return allClosed(); });
}

void ClosingPool::work() noexcept
{
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return !queue_.empty() || ending_; });
        if (queue_.empty())
            return;
        File file = std::move(queue_.back());
        queue_.pop_back();
        // Lowered under the same lock as the pop, so wait cannot take an empty queue for a
        // finished close.
        --idle_;
        lock.unlock();
        file.closeQuietly();
        lock.lock();
        ++idle_;
        if (allClosed())
            emptied_.notify_all();
    }
}

} // namespace morvel
