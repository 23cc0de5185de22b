/*
 * Holds the armed faults, the one-shot hook and the flush counters as process-wide state. The
 * control functions set it, and the file layer's queries consult it around writes, flushes,
 * renames and removals. Plain variables are read and written under one mutex, while the atomics
 * are used without it. An empty pattern or a negative write budget means that fault is off.
 */
#include "core/fs/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace morvel::faults {
namespace {

std::atomic<std::int64_t> gWriteBudget{-1};
std::atomic<int> gWriteErr{ENOSPC};
std::mutex gMutex; // a run completes its files on a thread of its own
std::string gRemoveFault;
int gRemoveErr = 0;
std::string gFlushFault;
int gFlushErr = 0;
int gFlushSkip = 0;
std::string gNoReplace;
std::string gTypeFault;
long gType = 0;
std::function<void()> gHook;
Step gHookStep = Step::OpenSource;
std::atomic<bool> gHookSet{false};
std::atomic<std::size_t> gFileSyncs{0};
std::atomic<int> gTemporaryRemovalErr{0};
std::atomic<std::size_t> gFileSystemSyncs{0};

} // namespace

void failWritesAfter(std::int64_t bytes, int err)
{
    // The errno is stored first, so a writer that sees the new budget also sees its errno.
    gWriteErr = err;
    gWriteBudget = bytes;
}

void failRemoveOf(const std::string& suffix, int err)
{
    const std::lock_guard lock(gMutex);
    gRemoveFault = suffix;
    gRemoveErr = err;
}

void failRemovalOfTemporaries(int err)
{
    gTemporaryRemovalErr = err;
}

void failFlushOf(const std::string& part, int err, int skip)
{
    const std::lock_guard lock(gMutex);
    gFlushFault = part;
    gFlushErr = err;
    gFlushSkip = skip;
}

void fileSystemTypeOf(const std::string& part, long type)
{
    const std::lock_guard lock(gMutex);
    gTypeFault = part;
    gType = type;
}

FlushCounts flushCounts()
{
    return {gFileSyncs.load(), gFileSystemSyncs.load()};
}

void clear()
{
    gWriteBudget = -1;
    gTemporaryRemovalErr = 0;
    gFileSyncs = 0;
    gFileSystemSyncs = 0;
    const std::lock_guard lock(gMutex);
    // Emptying a pattern is enough to disarm it: its errno, type or skip count is not read until a
    // pattern is set again.
    gRemoveFault.clear();
    gFlushFault.clear();
    gTypeFault.clear();
    gNoReplace.clear();
    gHook = nullptr;
    gHookSet = false;
}

void beforeStep(Step step, std::function<void()> hook)
{
    const std::lock_guard lock(gMutex);
    gHook = std::move(hook);
    gHookStep = step;
    gHookSet = static_cast<bool>(gHook);
}

void reachedStep(Step step)
{
    // A look without the lock keeps unhooked steps cheap; the check is repeated under the lock
    // because another thread may take the hook in between.
    if (!gHookSet.load())
        return;
    std::function<void()> hook;
    {
        const std::lock_guard lock(gMutex);
        if (!gHook || gHookStep != step)
            return;
        // Moved out under the lock but called after it is released, so the hook may call
        // beforeStep or clear without deadlocking.
        hook = std::exchange(gHook, nullptr);
        gHookSet = false;
    }
    hook();
}

void withoutNoReplace(const std::string& part)
{
    const std::lock_guard lock(gMutex);
    gNoReplace = part;
}

bool noReplaceFault(const std::string& path)
{
    const std::lock_guard lock(gMutex);
    return !gNoReplace.empty() && path.find(gNoReplace) != std::string::npos;
}

int clipWrite(std::size_t& chunk) noexcept
{
    const std::int64_t budget = gWriteBudget.load();
    if (budget < 0)
        return 0;
    if (budget == 0)
        return gWriteErr.load();
    // With a budget of 10, a chunk of 4096 becomes 10; after wrote(10) the budget is 0 and the
    // next call returns the errno.
    chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(budget));
    return 0;
}

void wrote(std::size_t bytes) noexcept
{
    if (gWriteBudget.load() >= 0)
        gWriteBudget.fetch_sub(static_cast<std::int64_t>(bytes));
}

int removeFault(const std::string& path)
{
    const std::lock_guard lock(gMutex);
    // The size test comes first, since the subtraction below would wrap for a path shorter than
    // the suffix.
    if (gRemoveFault.empty() || path.size() < gRemoveFault.size() ||
        path.compare(path.size() - gRemoveFault.size(), gRemoveFault.size(), gRemoveFault) != 0)
        return 0;
    gRemoveFault.clear();
    return gRemoveErr;
}

int temporaryRemovalFault() noexcept
{
    return gTemporaryRemovalErr;
}

int flushFault(const std::string& path)
{
    const std::lock_guard lock(gMutex);
    if (gFlushFault.empty() || path.find(gFlushFault) == std::string::npos)
        return 0;
    // With a skip of 2, two matching flushes pass and the third disarms the fault and returns the
    // errno.
    if (gFlushSkip-- > 0)
        return 0;
    gFlushFault.clear();
    return gFlushErr;
}

void countedFileSync() noexcept
{
    ++gFileSyncs;
}

void countedFileSystemSync() noexcept
{
    ++gFileSystemSyncs;
}

bool fileSystemTypeFault(const std::string& path, long& type)
{
    const std::lock_guard lock(gMutex);
    if (gTypeFault.empty() || path.find(gTypeFault) == std::string::npos)
        return false;
    type = gType;
    return true;
}

} // namespace morvel::faults
