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
#include <unistd.h>

namespace morvel {
namespace {

struct Staged {
    std::size_t index;
    PendingFile file;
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

// Flushes every file system that holds a staged temporary: one call for the whole batch
// instead of one per file.
void syncFileSystems(const std::vector<Staged>& batch)
{
    std::set<std::string> dirs;
    for (const Staged& s : batch)
        dirs.insert(dirName(s.file.temp()));
    std::set<dev_t> done;
    for (const std::string& dir : dirs) {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throwErrno(errno);
        struct stat st;
        const bool known = ::fstat(fd, &st) == 0 && !done.insert(st.st_dev).second;
        const int rc = known ? 0 : ::syncfs(fd);
        const int err = errno;
        ::close(fd);
        if (rc != 0)
            throwErrno(err);
    }
}

// Makes the batch durable, puts each counterpart in place and then deletes the sources.
// Stops at the first item that fails; the items before it are complete.
void commitBatch(std::vector<Staged>& batch, RunResult& result, const RunOptions& options)
{
    if (batch.empty())
        return;
    try {
        syncFileSystems(batch);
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
    for (std::size_t k = 0; k < committed; ++k) {
        if (options.keepSources) {
            batch[k].file.keepSource();
        } else {
            try {
                batch[k].file.removeSource();
            } catch (...) {
                fail(result, batch[k].index, std::current_exception());
                result.bothKept = result.failedIndex == batch[k].index;
                break;
            }
        }
        ++result.done;
    }
    batch.clear(); // discards temporaries that were not committed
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

    const std::size_t batchFiles = filesPerBatch(options.batchFiles);
    std::vector<Staged> batch;
    std::uint64_t batchBytes = 0;
    TransformOptions transform;
    transform.openSourceForWriting = options.openSourceForWriting;
    transform.syncNow = false;

    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const PlannedFile& file = plan.files[i];
        try {
            if (observer) {
                observer->fileStarted(i);
                if (observer->cancelRequested())
                    throw Cancelled();
            }
            if (options.archiveFirst)
                setArchiveOnly(file.source);
            PendingFile pending = transformToTemporary(file, key, transform, observer);
            batchBytes += pending.bytes();
            batch.push_back({i, std::move(pending)});
        } catch (...) {
            fail(result, i, std::current_exception());
            commitBatch(batch, result, options);
            return result;
        }
        if (batch.size() >= batchFiles || batchBytes >= options.batchBytes) {
            commitBatch(batch, result, options);
            batchBytes = 0;
            if (result.error)
                return result;
        }
    }
    commitBatch(batch, result, options);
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
