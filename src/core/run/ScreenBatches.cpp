/*
 * Judges the items of a list against a key in batches of 64, either all before returning or ahead
 * of a run that asks about one item at a time. In both ways threads claim batches from a shared
 * atomic counter and put each batch's misfits in its own slot, so joining the slots gives item
 * order whichever thread finished first. ScreenAhead starts its thread on construction; fits()
 * helps with unclaimed batches, and finish() joins the thread before judging what is left.
 */
#include "core/run/ScreenBatches.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <system_error>
#include <thread>

namespace morvel {
namespace {

// Items a thread takes at a time: a few milliseconds of reading, short enough for a cancel.
constexpr std::size_t kBatch = 64;
// Below this, a second thread costs more than it saves.
constexpr std::size_t kSecondThreadFrom = 2 * kBatch;

// The misfits of batch `b` of `items`, with their positions in `items`.
std::vector<PasswordMisfit> judgeBatch(const RunList& items, const Key& key, std::size_t b)
{
    const std::size_t first = b * kBatch;
    const std::size_t end = std::min(items.size(), first + kBatch);
    RunList batch(items.rule());
    for (std::size_t i = first; i < end; ++i)
        batch.add(items.source(i), items.dest(i), items.refusal(i));
    std::vector<PasswordMisfit> found = screenPasswords(batch, key);
    // Positions come back relative to the batch: index 5 in batch 2 becomes 133.
    for (PasswordMisfit& misfit : found)
        misfit.index += first;
    return found;
}

// The two overloads let the binary search in fits() compare a misfit with a plain index in either
// order.
std::size_t indexOf(std::size_t i) noexcept
{
    return i;
}

std::size_t indexOf(const PasswordMisfit& misfit) noexcept
{
    return misfit.index;
}

} // namespace

std::optional<std::vector<PasswordMisfit>> screenInBatches(const RunList& items, const Key& key,
                                                           ScreenProgress* progress)
{
    // Rounded up, so a short last batch counts: 130 items make 3 batches, the last of 2.
    const std::size_t batches = (items.size() + kBatch - 1) / kBatch;
    std::vector<std::vector<PasswordMisfit>> found(batches);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::exception_ptr failures[2];

    auto work = [&](std::exception_ptr& failure) {
        try {
            for (;;) {
                // Looked at only between batches, so a batch already claimed is finished first.
                if (stopped || (progress && progress->cancel)) {
                    stopped = true;
                    return;
                }
                const std::size_t b = next.fetch_add(1);
                if (b >= batches)
                    return;
                found[b] = judgeBatch(items, key, b);
                if (progress) {
                    progress->judged += std::min(items.size(), (b + 1) * kBatch) - b * kBatch;
                    if (progress->afterBatch)
                        progress->afterBatch();
                }
            }
        } catch (...) {
            failure = std::current_exception();
            stopped = true;
        }
    };
    if (items.size() >= kSecondThreadFrom) {
        std::thread helper(work, std::ref(failures[1]));
        work(failures[0]);
        helper.join();
    } else {
        work(failures[0]);
    }
    // Read only after the join; if both threads failed, the calling thread's exception wins.
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    if (stopped)
        return std::nullopt;
    std::vector<PasswordMisfit> misfits;
    for (std::vector<PasswordMisfit>& some : found)
        std::move(some.begin(), some.end(), std::back_inserter(misfits));
    return misfits;
}

ScreenAhead::ScreenAhead(const RunList& items, const Key& key)
    : items_(items)
    , key_(key)
    , batches_((items.size() + kBatch - 1) / kBatch)
    , found_(batches_)
    , batchDone_(batches_)
{
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // no thread to be had: the run judges each batch when it comes to it
    }
}

ScreenAhead::~ScreenAhead()
{
    // Cancelling first limits the join to the batch in hand.
    cancel();
    if (thread_.joinable())
        thread_.join();
}

bool ScreenAhead::judgeNextBatch() noexcept
{
    if (cancel_)
        return false;
    const std::size_t b = nextBatch_.fetch_add(1);
    if (b >= batches_)
        return false;
    try {
        std::vector<PasswordMisfit> found = judgeBatch(items_, key_, b);
        // Judging is done outside the lock, so two threads can judge at once.
        const std::lock_guard lock(mutex_);
        found_[b] = std::move(found);
        batchDone_[b] = true;
        // judged_ counts items with no gap before them. With 130 items, batch 1 finishing first
        // leaves it at 0; batch 0 then takes it to 128, and batch 2 to 130.
        while (judged_ < items_.size() && batchDone_[judged_ / kBatch])
            judged_ = std::min(items_.size(), judged_ + kBatch);
        judgedMore_.notify_all();
        return true;
    } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
        cancel_ = true;
        judgedMore_.notify_all();
        return false;
    }
}

void ScreenAhead::work() noexcept
{
    while (judgeNextBatch()) {
    }
}

bool ScreenAhead::fits(std::size_t i)
{
    std::unique_lock lock(mutex_);
    while (judged_ <= i && !cancel_) {
        // judgeNextBatch() takes the same mutex, so it must be released here.
        lock.unlock();
        const bool judged = judgeNextBatch(); // rather than wait, take a batch still to come
        lock.lock();
        // Nothing was left to claim, so another thread has the item's batch and will wake this
        // one, or the screening was cancelled.
        if (!judged)
            judgedMore_.wait(lock, [&] { return judged_ > i || cancel_; });
    }
    if (judged_ <= i) {
        if (failure_)
            std::rethrow_exception(failure_);
        return true; // cancelled: the run is stopping anyway
    }
    const std::vector<PasswordMisfit>& found = found_[i / kBatch];
    // Needs each batch's misfits in ascending index order.
    return !std::binary_search(found.begin(), found.end(), i,
                               [](const auto& a, const auto& b) { return indexOf(a) < indexOf(b); });
}

std::vector<PasswordMisfit> ScreenAhead::finish()
{
    if (thread_.joinable())
        thread_.join();
    while (judgeNextBatch()) { // there was no thread, or it stopped early
    }
    const std::lock_guard lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
    std::vector<PasswordMisfit> misfits;
    // After a cancel this stops at the first unfinished batch, even if later ones are done.
    for (std::size_t b = 0; b < batches_ && batchDone_[b]; ++b)
        std::move(found_[b].begin(), found_[b].end(), std::back_inserter(misfits));
    return misfits;
}

void ScreenAhead::cancel() noexcept
{
    // Under the lock, so a waiter in fits() cannot miss the wake-up between its test and its
    // sleep.
    const std::lock_guard lock(mutex_);
    cancel_ = true;
    judgedMore_.notify_all();
}

} // namespace morvel
