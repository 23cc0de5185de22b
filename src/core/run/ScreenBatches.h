// The password check of a whole run in one pass: the files' beginnings are read and judged a batch
// at a time in list order (name order for the window's field), on the calling thread and one more,
// so one batch's reads are in flight while the other's are judged.
#pragma once

#include "core/run/PasswordScreen.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace morvel {

struct ScreenProgress {
    std::atomic<std::size_t> judged{0}; // items whose beginning has been judged, in list order's batches
    std::atomic<bool> cancel{false};    // set by another thread: stop between two batches
    std::function<void()> afterBatch;   // called after each batch, on the thread that judged it
};

// Judges every item of `items` as screenPasswords does and returns the misfits in item order;
// nothing when `progress` was cancelled. Changes nothing.
std::optional<std::vector<PasswordMisfit>> screenInBatches(const RunList& items, const Key& key,
                                                           ScreenProgress* progress = nullptr);

// The password check of a run that goes on meanwhile: the items are judged in list order on a
// thread of its own, a few batches ahead of the run, which asks about each item before it touches
// it. The judging costs the run nothing where a processor is free while the run waits for the disk;
// a run that would wait for its answer judges the next batch itself instead.
class ScreenAhead {
public:
    // `items` and `key` outlive it. Starts judging at once.
    ScreenAhead(const RunList& items, const Key& key);
    ScreenAhead(const ScreenAhead&) = delete;
    ScreenAhead& operator=(const ScreenAhead&) = delete;
    ~ScreenAhead();

    // Whether the password may be used on item `i`: false only when it does not seem to fit.
    // Judges or waits until the item is judged; rethrows what stopped the judging before it.
    bool fits(std::size_t i);
    // Judges what is left and returns the misfits in item order; stops at once after cancel().
    std::vector<PasswordMisfit> finish();
    // The judging stops after its batches under way.
    void cancel() noexcept;

private:
    void work() noexcept;
    // Takes the next batch nobody has taken and judges it; false when none is left or judging stopped.
    bool judgeNextBatch() noexcept;

    const RunList& items_;
    const Key& key_;
    const std::size_t batches_;
    std::atomic<std::size_t> nextBatch_{0};
    std::mutex mutex_;
    std::condition_variable judgedMore_;
    std::vector<std::vector<PasswordMisfit>> found_; // by batch
    std::vector<bool> batchDone_;
    std::size_t judged_ = 0; // items judged, from the first
    std::exception_ptr failure_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

} // namespace morvel
