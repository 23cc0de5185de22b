#include "core/fs/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace morvel::faults {
namespace {

std::atomic<std::int64_t> gWriteBudget{-1};
std::atomic<int> gWriteErr{ENOSPC};
std::string gRemoveFault; // set and cleared by tests only, while no run works
int gRemoveErr = 0;

} // namespace

void failWritesAfter(std::int64_t bytes, int err)
{
    gWriteErr = err;
    gWriteBudget = bytes;
}

void failRemoveOf(const std::string& suffix, int err)
{
    gRemoveFault = suffix;
    gRemoveErr = err;
}

void clear()
{
    gWriteBudget = -1;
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
    if (gRemoveFault.empty() || path.size() < gRemoveFault.size() ||
        path.compare(path.size() - gRemoveFault.size(), gRemoveFault.size(), gRemoveFault) != 0)
        return 0;
    gRemoveFault.clear();
    return gRemoveErr;
}

} // namespace morvel::faults
