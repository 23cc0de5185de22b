#include "core/run/Run.h"

#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace morvel {
namespace {

struct Staged {
    std::size_t index;
    PendingFile file;
    bool durable = false; // made durable on its own already
};

void fail(RunResult& result, std::size_t index, std::exception_ptr error)
{
    if (!result.error || index < result.failedIndex) {
        result.error = std::move(error);
        result.failedIndex = index;
    }
}

// Every staged file holds its source and its temporary open, and a batch may be completing
// while the next is staged, so four descriptors a file: lift the soft limit to what the system
// allows and size batches by it.
std::size_t filesPerBatch(std::size_t wanted)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::min<std::size_t>(wanted, 200);
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    const auto spare = limit.rlim_cur == RLIM_INFINITY ? 1'000'000 : static_cast<std::size_t>(limit.rlim_cur);
    return std::clamp<std::size_t>(spare > 128 ? (spare - 128) / 4 : 1, 1, std::max<std::size_t>(wanted, 1));
}

// Makes the staged temporaries that are not durable yet durable. Many small files, which
// nothing has started to write back, take one syncfs per file system instead of a call each;
// otherwise each gets an fdatasync, which finds the larger ones mostly on the disk already and
// never waits for other programs' data.
void makeDurable(std::vector<Staged>& batch, std::size_t syncfsFrom)
{
    std::size_t small = 0;
    for (const Staged& s : batch)
        small += !s.durable && s.file.bytes() < kWriteBehindRest ? 1 : 0;
    if (small < syncfsFrom) {
        for (Staged& s : batch) {
            if (!s.durable)
                s.file.sync();
        }
        return;
    }
    std::set<std::string> dirs;
    for (const Staged& s : batch) {
        if (!s.durable)
            dirs.insert(dirName(s.file.temp()));
    }
    std::set<dev_t> done;
    for (const std::string& dir : dirs) {
        File folder;
        folder.adopt(dir, openChecked(dir, O_RDONLY | O_DIRECTORY));
        struct stat st;
        if (::fstat(folder.handle(), &st) == 0 && !done.insert(st.st_dev).second)
            continue;
        syncFileSystem(folder);
    }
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
    void start(std::vector<Staged> batch, bool keepSources)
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
        const bool ok = !error_;
        if (error_) {
            const std::size_t index = batch_[failedAt_].index;
            fail(result, index, error_);
            result.bothKept = bothKept_ && result.failedIndex == index;
        }
        batch_.clear(); // discards temporaries that were not put in place
        done_ = 0;
        error_ = nullptr;
        bothKept_ = false;
        failed_ = false;
        return ok;
    }

private:
    void failAt(std::size_t k, bool bothKept)
    {
        error_ = std::current_exception();
        failedAt_ = k;
        bothKept_ = bothKept;
        failed_ = true;
    }

    // The counterparts from `from` to `to` go again, so their items stay as they were (those
    // that replaced a planned file cannot, and stay complete).
    void withdraw(std::size_t from, std::size_t to) noexcept
    {
        for (std::size_t k = from; k < to; ++k)
            batch_[k].file.withdraw();
    }

    void work() noexcept
    {
        std::size_t committed = 0;
        std::set<std::string> dirs;
        for (; committed < batch_.size(); ++committed) {
            try {
                dirs.insert(dirName(batch_[committed].file.dest()));
                batch_[committed].file.commit();
            } catch (...) {
                failAt(committed, false);
                break;
            }
        }
        try {
            for (const std::string& dir : dirs)
                syncDirectory(dir);
        } catch (...) {
            failAt(0, false);
            withdraw(0, committed);
            return;
        }
        for (; done_ < committed; ++done_) {
            try {
                if (keepSources_)
                    batch_[done_].file.keepSource();
                else
                    closing_.close(batch_[done_].file.removeSource());
            } catch (...) {
                failAt(done_, true);
                withdraw(done_ + 1, committed);
                break;
            }
        }
        closing_.wait(); // the batch is complete when the sources' blocks are free
    }

    std::vector<Staged> batch_;
    bool keepSources_ = false;
    ClosingPool closing_; // deleted sources, whose blocks are freed as they close
    std::thread thread_;
    std::atomic<bool> failed_{false};
    // Read only after the thread has ended:
    std::size_t done_ = 0;
    std::exception_ptr error_;
    std::size_t failedAt_ = 0; // in batch_
    bool bothKept_ = false;
};

// Makes the batch durable and hands it to `completion` once the batch before is complete.
// Durability overlaps that batch's completion; nothing is put in place after a failure.
void commitBatch(std::vector<Staged>& batch, RunResult& result, const RunOptions& options, Completion& completion)
{
    bool durable = true;
    if (!batch.empty()) {
        try {
            makeDurable(batch, options.syncfsFrom);
        } catch (...) {
            fail(result, batch.front().index, std::current_exception());
            durable = false;
        }
    }
    if (!completion.finish(result) || !durable || batch.empty()) {
        batch.clear(); // discards the temporaries: these items stay untouched
        return;
    }
    completion.start(std::move(batch), options.keepSources);
    batch.clear();
}

// The run itself; the caller waits for the last batch to complete.
void runItems(const RunPlan& plan, const Key& key, const RunOptions& options, RunObserver* observer, RunResult& result,
              Completion& completion)
{
    const std::size_t batchFiles = filesPerBatch(options.batchFiles);
    std::vector<Staged> batch;
    std::uint64_t batchBytes = 0;
    TransformOptions transform;
    transform.openSourceForWriting = options.openSourceForWriting;
    transform.writeBehind = options.writeBehind;

    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        if (completion.failed()) {
            batch.clear(); // a batch before failed: these items stay untouched
            return;
        }
        const PlannedFile& file = plan.files[i];
        const bool alone = static_cast<std::uint64_t>(file.sourceId.size) >= options.syncAloneFrom;
        if (alone && !batch.empty()) {
            // The small files before it go first, so that its own fdatasync is all it waits for.
            commitBatch(batch, result, options, completion);
            batchBytes = 0;
            if (result.error)
                return;
        }
        try {
            if (observer) {
                observer->fileStarted(i);
                if (observer->cancelRequested())
                    throw Cancelled();
            }
            if (options.archiveFirst)
                setArchiveOnly(file.source);
            transform.syncNow = alone;
            PendingFile pending = transformToTemporary(file, key, transform, observer);
            batchBytes += pending.bytes();
            batch.push_back({i, std::move(pending), alone});
        } catch (...) {
            fail(result, i, std::current_exception());
            commitBatch(batch, result, options, completion);
            return;
        }
        if (alone || batch.size() >= batchFiles || batchBytes >= options.batchBytes) {
            commitBatch(batch, result, options, completion);
            batchBytes = 0;
            if (result.error)
                return;
        }
    }
    commitBatch(batch, result, options, completion);
}

} // namespace

bool RunResult::cancelled() const
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

RunResult runTransforms(const RunPlan& plan, const Key& key, const RunOptions& options, RunObserver* observer)
{
    RunResult result;
    if (plan.refused()) {
        result.error = plan.refusal;
        result.failedIndex = plan.refusedIndex;
        return result;
    }
    std::set<std::string> folders;
    for (const PlannedFile& file : plan.files)
        folders.insert(dirName(file.dest));
    for (const std::string& folder : folders)
        removeAbandonedTemporaries(folder);
    if (observer)
        observer->totalBytes(plan.totalBytes());

    Completion completion(options.closingThreads);
    runItems(plan, key, options, observer, result, completion);
    completion.finish(result); // done only when the last batch is complete
    return result;
}

std::string runSummary(const RunResult& result, const std::vector<RunItem>& items)
{
    if (!result.error || items.empty())
        return {};
    if (result.done == 0 && !result.bothKept)
        return "Nic nie zmieniono.";
    const std::size_t stop = std::min(result.failedIndex, items.size() - 1);
    const bool more = stop + 1 < items.size();
    std::string text = "Gotowe pliki: " + std::to_string(result.done) + " z " + std::to_string(items.size()) + "; ";
    if (result.bothKept)
        text += "przy " + quoted(items[stop].source) + " zostały oba pliki" + (more ? "; następne bez zmian." : ".");
    else
        text += quoted(items[stop].source) + (more ? " i następne bez zmian." : " bez zmian.");
    return text;
}

} // namespace morvel
