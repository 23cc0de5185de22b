#include "core/run/ScreenBatches.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <thread>

namespace morvel {
namespace {

// Items a thread takes at a time: a few milliseconds of reading, short enough for a cancel.
constexpr std::size_t kBatch = 64;
// Below this, a second thread costs more than it saves.
constexpr std::size_t kSecondThreadFrom = 2 * kBatch;

} // namespace

std::optional<std::vector<PasswordMisfit>> screenInBatches(const RunList& items, const Key& key,
                                                           ScreenProgress* progress)
{
    const std::size_t batches = (items.size() + kBatch - 1) / kBatch;
    std::vector<std::vector<PasswordMisfit>> found(batches);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::exception_ptr failures[2];

    auto work = [&](std::exception_ptr& failure) {
        try {
            for (;;) {
                if (stopped || (progress && progress->cancel)) {
                    stopped = true;
                    return;
                }
                const std::size_t b = next.fetch_add(1);
                if (b >= batches)
                    return;
                const std::size_t first = b * kBatch;
                const std::size_t end = std::min(items.size(), first + kBatch);
                RunList batch(items.rule());
                for (std::size_t i = first; i < end; ++i)
                    batch.add(items.source(i), items.dest(i), items.refusal(i));
                found[b] = screenPasswords(batch, key);
                for (PasswordMisfit& misfit : found[b])
                    misfit.index += first;
                if (progress) {
                    progress->judged += end - first;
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

} // namespace morvel
