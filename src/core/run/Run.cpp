#include "core/run/Run.h"

#include "core/fs/FileSystem.h"
#include "core/fs/Folder.h"
#include "core/fs/TempFile.h"
#include "core/run/Batch.h"
#include "core/run/ClosingPool.h"
#include "core/text/Names.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <system_error>
#include <thread>

namespace morvel {
namespace {

// Keeps the failure of the earliest item, where the run stopped. Counterparts that could not
// be taken away again are told whichever failure is kept.
void fail(RunResult& result, RunFailure failure)
{
    if (result.failure && result.failure->index <= failure.index) {
        std::vector<std::string>& left = result.failure->left;
        left.insert(left.end(), failure.left.begin(), failure.left.end());
        return;
    }
    if (result.failure)
        failure.left.insert(failure.left.begin(), result.failure->left.begin(), result.failure->left.end());
    result.failure = std::move(failure);
}

// Completes durable batches on a thread of its own while the run transforms the next files:
// puts the counterparts in place, makes their folders durable, then deletes the sources, in
// order. A batch is handed over only once the one before is complete, so a failure leaves the
// items after it as they were. Nothing of it reaches an observer.
class Completion {
public:
    explicit Completion(std::size_t closingThreads)
        : closing_(closingThreads)
    {
    }
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;
    ~Completion()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // Starts completing `batch`, whose temporaries are durable.
    void start(std::vector<StagedFile> batch, bool keepSources)
    {
        batch_ = std::move(batch);
        keepSources_ = keepSources;
        try {
            thread_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            work(); // no thread to be had: complete it here, it only takes longer
        }
    }

    // True once the batch under way has failed: the run had better stop.
    bool failed() const noexcept { return failed_.load(); }

    // Waits until the batch handed over last is complete and adds to `result` what happened.
    // False when it failed: nothing more may be put in place.
    bool finish(RunResult& result)
    {
        if (thread_.joinable())
            thread_.join();
        result.done += done_;
        if (done_ > 0) // a batch's files are completed in order
            result.through = std::max(result.through, batch_[done_ - 1].index + 1);
        const bool ok = !failure_;
        if (failure_)
            fail(result, std::move(*failure_));
        batch_.clear(); // discards temporaries that were not put in place
        done_ = 0;
        failure_.reset();
        failed_ = false;
        return ok;
    }

private:
    // Called inside a catch block: the batch failed at its file k.
    void failAt(std::size_t k, bool bothKept) noexcept
    {
        failure_ = currentFailure(batch_[k].index);
        failure_->bothKept = bothKept;
        failed_ = true;
    }

    // The counterparts from `from` to `to` go again, so their items stay as they were; those
    // that cannot go (one replaced a planned file, or the name is not ours any more) are told.
    void withdraw(std::size_t from, std::size_t to) noexcept
    {
        for (std::size_t k = from; k < to; ++k) {
            if (batch_[k].file.withdraw() == Withdrawal::Done)
                continue;
            try {
                failure_->left.push_back(batch_[k].file.dest());
            } catch (...) {
                // no memory even to say so
            }
        }
    }

    void work() noexcept
    {
        std::size_t committed = 0;
        std::set<const Folder*, ByFolderPath> dirs; // held by the batch's files
        for (; committed < batch_.size(); ++committed) {
            try {
                dirs.insert(batch_[committed].file.destFolder().get());
                batch_[committed].file.commit();
            } catch (...) {
                failAt(committed, false);
                break;
            }
        }
        try {
            for (const Folder* dir : dirs)
                dir->sync();
        } catch (...) {
            failAt(0, false);
            withdraw(0, committed);
            return;
        }
        std::set<const Folder*, ByFolderPath> sourceDirs;
        for (; done_ < committed; ++done_) {
            try {
                if (keepSources_) {
                    batch_[done_].file.keepSource();
                    continue;
                }
                if (!batch_[done_].file.inPlace()) // its name holds the new file: nothing is deleted
                    sourceDirs.insert(batch_[done_].file.sourceFolder().get());
                closing_.close(batch_[done_].file.removeSource());
            } catch (...) {
                failAt(done_, true);
                withdraw(done_ + 1, committed);
                break;
            }
        }
        // The deletions are made durable before the sources are told gone: after a power loss
        // a source would otherwise come back beside its counterpart.
        try {
            for (const Folder* dir : sourceDirs)
                dir->sync();
        } catch (...) {
            if (!failure_ && done_ > 0) {
                // Its deletion may not last: at worst both files stay, as the failure says.
                --done_;
                failAt(done_, true);
            }
        }
        closing_.wait(); // the batch is complete when the sources' blocks are free
    }

    std::vector<StagedFile> batch_;
    bool keepSources_ = false;
    ClosingPool closing_; // deleted sources, whose blocks are freed as they close
    std::thread thread_;
    std::atomic<bool> failed_{false};
    // Read only after the thread has ended:
    std::size_t done_ = 0;
    std::optional<RunFailure> failure_;
};

// Makes the batch durable and hands it to `completion` once the batch before is complete.
// Durability overlaps that batch's completion; nothing is put in place after a failure.
void commitBatch(Batch& batch, RunResult& result, const RunOptions& options, const RunTuning& tuning,
                 Completion& completion, RunObserver* observer)
{
    bool durable = true;
    if (!batch.empty()) {
        try {
            batch.makeDurable(tuning.syncfsFrom);
            if (observer)
                observer->durable();
        } catch (...) {
            fail(result, currentFailure(batch.firstIndex()));
            durable = false;
        }
    }
    const bool completed = completion.finish(result);
    if (observer)
        observer->filesDone(result.through);
    if (!completed || !durable || batch.empty()) {
        batch.clear(); // discards the temporaries: these items stay untouched
        return;
    }
    completion.start(batch.take(), options.keepSources);
}

// The run itself; the caller waits for the last batch to complete.
void runItems(const RunPlan& plan, const Key& key, const RunOptions& options, const RunTuning& tuning,
              RunObserver* observer, RunResult& result, Completion& completion, TemporaryLog& leftTemporaries)
{
    Batch batch(tuning.batchFiles, tuning.batchBytes);
    TransformOptions transform;
    transform.openSourceForWriting = options.openSourceForWriting;
    transform.leftTemporaries = &leftTemporaries;

    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (completion.failed())
            return; // a batch before failed: the items of this one stay untouched
        try {
            if (observer && !observer->admit(i))
                continue;
        } catch (...) {
            fail(result, currentFailure(i));
            commitBatch(batch, result, options, tuning, completion, observer);
            return;
        }
        PlannedFile file;
        try {
            file = plan.file(i); // its folders, still the ones planned
        } catch (...) {
            fail(result, currentFailure(i));
            commitBatch(batch, result, options, tuning, completion, observer);
            return;
        }
        const bool alone = static_cast<std::uint64_t>(file.sourceId.size) >= tuning.syncAloneFrom;
        if (alone && !batch.empty()) {
            // The small files before it go first, so that its own fdatasync is all it waits for.
            commitBatch(batch, result, options, tuning, completion, observer);
            if (result.failure)
                return;
        }
        try {
            if (observer) {
                observer->fileStarted(i);
                if (observer->cancelRequested())
                    throw Cancelled();
            }
            if (options.archiveFirst)
                setArchiveOnly(*file.sourceFolder, file.sourceName);
            transform.syncNow = alone;
            batch.add(i, transformToTemporary(file, key, transform, observer, tuning), alone);
        } catch (...) {
            fail(result, currentFailure(i));
            commitBatch(batch, result, options, tuning, completion, observer);
            return;
        }
        if (alone || batch.full()) {
            commitBatch(batch, result, options, tuning, completion, observer);
            if (result.failure)
                return;
        }
    }
    if (observer)
        observer->completing();
    commitBatch(batch, result, options, tuning, completion, observer);
}

// Temporaries that killed runs left in the folders the plan looked at go first, where their data is
// found elsewhere; also when the plan is refused, since nothing else may ever come to such a folder
// (a decryption that replaced files and was killed leaves no ".zak" there to bring a run back).
// A folder that changed since the plan is refused at its first item.
void removeLeftTemporaries(const RunPlan& plan)
{
    if (!plan.folders)
        return;
    std::vector<bool> seen(plan.items.folderCount());
    const auto clean = [&](std::uint32_t folder) {
        if (seen[folder] || plan.folders->place(folder) == FilePlace{})
            return;
        seen[folder] = true;
        try {
            removeAbandonedTemporaries(*plan.folders->get(folder));
        } catch (const Error&) {
            // refused when its item comes
        }
    };
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        clean(plan.items.sourceFolder(i));
        if (!plan.inPlace)
            clean(plan.items.destFolder(i));
    }
}

} // namespace

RunResult runTransforms(const RunPlan& plan, const Key& key, const RunOptions& options, RunObserver* observer,
                        const RunTuning& tuning)
{
    RunResult result;
    result.inPlace = plan.inPlace;
    removeLeftTemporaries(plan);
    if (plan.refused()) {
        result.failure = plan.refusal;
        return result;
    }
    if (observer)
        observer->totalBytes(plan.totalBytes());

    TemporaryLog leftTemporaries; // outlives every temporary of the run
    {
        Completion completion(tuning.closingThreads);
        runItems(plan, key, options, tuning, observer, result, completion, leftTemporaries);
        completion.finish(result); // done only when the last batch is complete
    }
    if (observer)
        observer->filesDone(result.through);
    if (plan.stop && !result.failure)
        result.failure = plan.stop; // the files before it are done; this one is where the run stops
    if (result.failure)
        result.failure->temporariesLeft = leftTemporaries.take();
    return result;
}

std::optional<RunSummary> summarizeRun(const RunResult& result, const RunList& items)
{
    if (!result.failure || items.empty())
        return std::nullopt;
    const RunFailure& failure = *result.failure;
    RunSummary summary;
    summary.changed = result.done > 0 || failure.bothKept || !failure.left.empty() || !failure.temporariesLeft.empty();
    summary.done = result.done;
    summary.total = items.size();
    const std::size_t stop = std::min(failure.index, items.size() - 1);
    summary.stoppedAt = items.source(stop);
    summary.bothKept = failure.bothKept;
    summary.more = stop + 1 < items.size();
    summary.left = failure.left;
    summary.temporariesLeft = failure.temporariesLeft;
    summary.inPlace = result.inPlace;
    return summary;
}

} // namespace morvel
