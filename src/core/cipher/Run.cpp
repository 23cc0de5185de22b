#include "core/cipher/Run.h"

#include "core/fs/File.h"
#include "core/fs/FileSystem.h"
#include "core/fs/NameMatching.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace morvel {
namespace {

struct Staged {
    std::size_t index;
    std::string source; // resolved path
    PendingFile file;
};

void fail(RunResult& result, std::size_t index, std::exception_ptr error)
{
    if (!result.error || index < result.failedIndex) {
        result.error = std::move(error);
        result.failedIndex = index;
    }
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

// Makes the batch durable, puts each destination in place and then deletes the sources.
// Stops at the first item that fails; the items before it are complete.
void commitBatch(std::vector<Staged>& batch, RunResult& result, const RunOptions& options, NameIndex& names)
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
            names.created(batch[committed].file.dest());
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
        if (!options.keepSources) {
            try {
                removeFile(batch[k].source);
            } catch (const IoError& e) {
                const std::string text = "Nie można usunąć pliku " + quoted(batch[k].source) + ": " + e.what() +
                                         ". Plik i jego odpowiednik pozostały na dysku";
                fail(result, batch[k].index, std::make_exception_ptr(IoError(e.code(), text)));
                break;
            }
            names.removed(batch[k].source);
        }
        ++result.done;
    }
    batch.clear(); // discards temporaries that were not committed
}

// What names a file whatever the spelling of its path: the inode when it exists, else the
// real directory and the name. `resolved` has been matched already; `realDirs` remembers
// each directory's real path for the run.
std::string identity(const std::string& resolved, std::unordered_map<std::string, std::string>& realDirs)
{
    struct stat st;
    if (::stat(resolved.c_str(), &st) == 0)
        return std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino); // starts with a digit: never a path here
    const std::string dir = dirName(resolved);
    auto it = realDirs.find(dir);
    if (it == realDirs.end()) {
        char* real = ::realpath(dir.c_str(), nullptr);
        it = realDirs.emplace(dir, real ? real : dir).first;
        std::free(real);
    }
    return joinPath(it->second, baseName(resolved));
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

RunResult runTransforms(const std::vector<RunItem>& items, const Key& key, const RunOptions& options,
                        RunObserver* observer)
{
    RunResult result;
    NameIndex names;
    if (observer) {
        std::uint64_t total = 0;
        for (const RunItem& item : items) {
            struct stat st;
            try {
                if (::stat(names.resolve(item.source).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    total += static_cast<std::uint64_t>(st.st_size);
            } catch (const Error&) {
                // reported when the run reaches it
            }
        }
        observer->totalBytes(total);
    }
    std::vector<Staged> batch;
    std::set<std::string> touched; // every source and destination the batch holds
    std::unordered_map<std::string, std::string> realDirs;
    std::uint64_t batchBytes = 0;
    TransformOptions transform;
    transform.openSourceForWriting = options.openSourceForWriting;
    transform.replaceExisting = options.replaceExisting;
    transform.syncNow = false;
    transform.namesResolved = true;

    for (std::size_t i = 0; i < items.size(); ++i) {
        const RunItem& item = items[i];
        try {
            if (observer) {
                observer->fileStarted(i);
                if (observer->cancelRequested())
                    throw Cancelled();
            }
            if (!item.refusal.empty())
                throw Error(item.refusal);
            std::string source = names.resolve(item.source);
            const std::string dest = names.resolve(item.dest);
            if (options.archiveFirst)
                setArchiveOnly(source);
            // A file the batch already reads or writes: finish the batch first, so this item
            // sees the files as a one-by-one run would.
            const std::string sourceId = identity(source, realDirs);
            const std::string destId = identity(dest, realDirs);
            if (touched.count(sourceId) || touched.count(destId)) {
                commitBatch(batch, result, options, names);
                touched.clear();
                batchBytes = 0;
                if (result.error)
                    return result;
            }
            PendingFile file = transformToTemporary(source, dest, key, transform, observer);
            batchBytes += file.bytes();
            batch.push_back({i, std::move(source), std::move(file)});
            touched.insert(sourceId);
            touched.insert(destId);
        } catch (...) {
            fail(result, i, std::current_exception());
            commitBatch(batch, result, options, names);
            return result;
        }
        if (batch.size() >= options.batchFiles || batchBytes >= options.batchBytes) {
            commitBatch(batch, result, options, names);
            touched.clear();
            batchBytes = 0;
            if (result.error)
                return result;
        }
    }
    commitBatch(batch, result, options, names);
    return result;
}

} // namespace morvel
