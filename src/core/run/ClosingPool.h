// Closes files on threads of its own. The last close of a deleted file frees its blocks, and a
// file system that discards freed blocks on the disk waits for the disk each time, one file
// after the other: those waits overlap when several threads close.
#pragma once

#include "core/fs/File.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace morvel {

// Threads that close the deleted sources of a run (measured by the benchmark, --tune deletion:
// on a disk that discards, a run over 10,000 small files took 1.3 s with 16 against 1.9 s with
// none; 64 gained nothing more).
inline constexpr std::size_t kClosingThreads = 16;

class ClosingPool {
public:
    // `threads` 0 closes every file at once, on the caller's thread.
    explicit ClosingPool(std::size_t threads) noexcept
        : most_(threads)
    {
    }
    ClosingPool(const ClosingPool&) = delete;
    ClosingPool& operator=(const ClosingPool&) = delete;
    ~ClosingPool(); // waits for every close, then ends the threads

    // Hands over an open file to be closed; errors of the close go unreported, as when a
    // file is let go. A thread is started only when none is free; when none can be had,
    // the file is closed here.
    void close(File file) noexcept;
    // Returns once every file handed over so far is closed.
    void wait() noexcept;

private:
    void work() noexcept;
    // Nothing queued and no thread closing; called with the mutex held.
    bool allClosed() const noexcept { return queue_.empty() && idle_ == threads_.size(); }

    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable emptied_;
    std::vector<File> queue_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0; // threads not closing a file
    bool ending_ = false;
};

} // namespace morvel
