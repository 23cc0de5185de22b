#include "core/cipher/Run.h"

#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"

#include <algorithm>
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

// Every staged file holds its source and its temporary open, so a batch needs two
// descriptors a file: lift the soft limit to what the system allows and size batches by it.
std::size_t filesPerBatch(std::size_t wanted)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::min<std::size_t>(wanted, 400);
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    const auto spare = limit.rlim_cur == RLIM_INFINITY ? 1'000'000 : static_cast<std::size_t>(limit.rlim_cur);
    return std::clamp<std::size_t>(spare > 128 ? (spare - 128) / 2 : 1, 1, std::max<std::size_t>(wanted, 1));
}

// Makes the staged temporaries that are not durable yet durable: a few with an fdatasync each,
// a larger batch with one syncfs per file system instead of one call per file.
void makeDurable(std::vector<Staged>& batch, std::size_t syncfsFrom)
{
    std::size_t waiting = 0;
    for (const Staged& s : batch)
        waiting += s.durable ? 0 : 1;
    if (waiting < syncfsFrom) {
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
        syncFileSystem(folder.handle());
    }
}

// Deletes the sources of a committed batch, in order, on a thread of its own while the run
// transforms the next files. Nothing of it reaches an observer.
class SourceRemoval {
public:
    SourceRemoval() = default;
    SourceRemoval(const SourceRemoval&) = delete;
    SourceRemoval& operator=(const SourceRemoval&) = delete;
    ~SourceRemoval()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // Starts deleting the sources of `batch`, whose counterparts are durable and in place.
    void start(std::vector<Staged> batch)
    {
        batch_ = std::move(batch);
        try {
            thread_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            work(); // no thread to be had: delete them here, it only takes longer
        }
    }

    // Waits until the deletions started last have ended and adds to `result` what they did.
    // False when one failed: the run must stop there.
    bool finish(RunResult& result)
    {
        if (thread_.joinable())
            thread_.join();
        result.done += removed_;
        const bool ok = !error_;
        if (error_) {
            const std::size_t index = batch_[removed_].index;
            fail(result, index, error_);
            result.bothKept = result.failedIndex == index;
        }
        batch_.clear();
        removed_ = 0;
        error_ = nullptr;
        return ok;
    }

private:
    void work() noexcept
    {
        for (; removed_ < batch_.size(); ++removed_) {
            try {
                batch_[removed_].file.removeSource();
            } catch (...) {
                error_ = std::current_exception();
                // The items after it must stay as they were: their counterparts go again
                // (those that replaced a planned file cannot, and stay complete).
                for (std::size_t k = removed_ + 1; k < batch_.size(); ++k)
                    batch_[k].file.withdraw();
                return;
            }
        }
    }

    std::vector<Staged> batch_;
    std::thread thread_;
    std::size_t removed_ = 0; // read only after the thread has ended
    std::exception_ptr error_;
};

// Makes the batch durable, puts each counterpart in place and hands the sources to `removal`.
// Nothing is committed after a deletion of the batch before failed. Stops at the first item
// that fails; the items before it are complete once `removal` has finished.
void commitBatch(std::vector<Staged>& batch, RunResult& result, const RunOptions& options, SourceRemoval& removal)
{
    if (!removal.finish(result)) {
        batch.clear(); // discards the temporaries: these items stay untouched
        return;
    }
    if (batch.empty())
        return;
    try {
        makeDurable(batch, options.syncfsFrom);
    } catch (...) {
        fail(result, batch.front().index, std::current_exception());
        batch.clear();
        return;
    }
    std::size_t committed = 0;
    std::set<std::string> dirs;
    for (; committed < batch.size(); ++committed) {
        try {
            dirs.insert(dirName(batch[committed].file.dest()));
            batch[committed].file.commit();
        } catch (...) {
            fail(result, batch[committed].index, std::current_exception());
            break;
        }
    }
    try {
        for (const std::string& dir : dirs)
            syncDirectory(dir);
    } catch (...) {
        fail(result, batch.front().index, std::current_exception());
        batch.clear();
        return;
    }
    batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(committed), batch.end()); // discards the rest
    if (options.keepSources) {
        for (Staged& s : batch)
            s.file.keepSource();
        result.done += committed;
    } else {
        removal.start(std::move(batch));
    }
    batch.clear();
}

// The run itself; the caller waits for the last deletions.
void runItems(const RunPlan& plan, const Key& key, const RunOptions& options, RunObserver* observer, RunResult& result,
              SourceRemoval& removal)
{
    const std::size_t batchFiles = filesPerBatch(options.batchFiles);
    std::vector<Staged> batch;
    std::uint64_t batchBytes = 0;
    TransformOptions transform;
    transform.openSourceForWriting = options.openSourceForWriting;
    transform.writeBehind = options.writeBehind;

    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const PlannedFile& file = plan.files[i];
        const bool alone = static_cast<std::uint64_t>(file.sourceId.size) >= options.syncAloneFrom;
        if (alone && !batch.empty()) {
            // The small files before it go first, so that its own fdatasync is all it waits for.
            commitBatch(batch, result, options, removal);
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
            commitBatch(batch, result, options, removal);
            return;
        }
        if (alone || batch.size() >= batchFiles || batchBytes >= options.batchBytes) {
            commitBatch(batch, result, options, removal);
            batchBytes = 0;
            if (result.error)
                return;
        }
    }
    commitBatch(batch, result, options, removal);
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

    SourceRemoval removal;
    runItems(plan, key, options, observer, result, removal);
    removal.finish(result); // done only when the last deletions are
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
