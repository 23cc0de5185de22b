#include "core/fs/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace morvel::faults {
namespace {

std::atomic<std::int64_t> gWriteBudget{-1};
std::atomic<int> gWriteErr{ENOSPC};
std::mutex gRemoveMutex; // a run deletes sources on a thread of its own
std::string gRemoveFault;
int gRemoveErr = 0;
std::atomic<int> gFlushErr{0};

} // namespace

void failWritesAfter(std::int64_t bytes, int err)
{
    gWriteErr = err;
    gWriteBudget = bytes;
}

void failRemoveOf(const std::string& suffix, int err)
{
    const std::lock_guard lock(gRemoveMutex);
    gRemoveFault = suffix;
    gRemoveErr = err;
}

void failNextFlush(int err)
{
    gFlushErr = err;
}

void clear()
{
    gWriteBudget = -1;
    gFlushErr = 0;
    const std::lock_guard lock(gRemoveMutex);
    gRemoveFault.clear();
}

int clipWrite(std::size_t& chunk) noexcept
{
    const std::int64_t budget = gWriteBudget.load();
    if (budget < 0)
        return 0;
    if (budget == 0)
        return gWriteErr.load();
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
    const std::lock_guard lock(gRemoveMutex);
    if (gRemoveFault.empty() || path.size() < gRemoveFault.size() ||
        path.compare(path.size() - gRemoveFault.size(), gRemoveFault.size(), gRemoveFault) != 0)
        return 0;
    gRemoveFault.clear();
    return gRemoveErr;
}

int flushFault() noexcept
{
    return gFlushErr.exchange(0);
}

} // namespace morvel::faults
