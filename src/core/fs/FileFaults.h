// Test seam of the file layer: makes writes, flushes and removals fail on demand, so tests can
// show that a failure part-way loses nothing. Included only by the file layer and the tests.
// The hooks exist only in a build with MORVEL_FAULT_HOOKS (every build with tests); elsewhere they are
// inline no-ops the compiler removes, and the controls below are not built at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace morvel::faults {

// After `bytes` more bytes have been written by File::writeBlock, the next write fails with
// errno `err`. A negative count switches it off.
void failWritesAfter(std::int64_t bytes, int err);
// The next removeFile of a path ending in `suffix` fails with errno `err`.
void failRemoveOf(const std::string& suffix, int err);
// Every removal of a temporary that a run lets go fails with errno `err` and leaves it there, as
// on a disk that turned read-only; until clear().
void failRemovalOfTemporaries(int err);
// A flush to the disk (a write-behind wait, fdatasync, syncfs or a folder's fsync) of a file or
// folder whose path contains `part` fails with errno `err`, after `skip` such flushes have
// succeeded: a disk that fails or fills up while the page cache writes back reports it so.
void failFlushOf(const std::string& part, int err, int skip = 0);
// A folder whose path contains `part` reports the file-system type `type` (statfs's f_type),
// so tests can show how a run treats file systems the machine does not have.
void fileSystemTypeOf(const std::string& part, long type);
// Renames to a path containing `part` act as on FAT: no RENAME_NOREPLACE, no RENAME_EXCHANGE,
// no hard links.
void withoutNoReplace(const std::string& part);
// The steps of a run at which a test may change the file system under it: another program
// swapping a folder for a link, renaming one, writing a file. OpenSource comes as the run gives
// the owner write permission (before the source is opened), DeleteSource right before a name is
// deleted in a held folder. A file rewritten in place where there is no exchange of names swaps in
// two renames: TakeName comes between them (the old file stepped aside, the new one not yet
// named), DropReplaced after both, right before the old file that stepped aside is removed.
enum class Step { OpenSource, CreateTemporary, PutInPlace, TakeName, DropReplaced, DeleteSource };
// Calls `hook` once, just before the run's next `step` (on the thread that takes it).
void beforeStep(Step step, std::function<void()> hook);
// How many fdatasync and syncfs calls the file layer has made since the last clear().
struct FlushCounts {
    std::size_t fileSyncs = 0;
    std::size_t fileSystemSyncs = 0;
};
FlushCounts flushCounts();
void clear();

} // namespace morvel::faults

namespace morvel::faults {

#ifdef MORVEL_FAULT_HOOKS
// Hooks for the file layer. Clips a write of `chunk` bytes to what the budget allows and
// returns 0, or returns the errno to fail with once the budget is spent.
int clipWrite(std::size_t& chunk) noexcept;
// Counts `bytes` written against the budget.
void wrote(std::size_t bytes) noexcept;
// The errno that removing `path` is to fail with, or 0. Safe from any thread.
int removeFault(const std::string& path);
// The errno that flushing `path` is to fail with, or 0. Safe from any thread.
int flushFault(const std::string& path);
// The errno that removing a temporary is to fail with, or 0. Safe from any thread.
int temporaryRemovalFault() noexcept;
// Counts an fdatasync or a syncfs. Safe from any thread.
void countedFileSync() noexcept;
void countedFileSystemSync() noexcept;
// Runs and forgets the hook set for `step`, if any.
void reachedStep(Step step);
// True when renames to `path` are to act as on FAT.
bool noReplaceFault(const std::string& path);
// The file-system type set for `path` by fileSystemTypeOf, if any.
bool fileSystemTypeFault(const std::string& path, long& type);

#else
// Hooks for the file layer, plain: nothing clipped, counted or failed.
inline int clipWrite(std::size_t&) noexcept
{
    return 0;
}
inline void wrote(std::size_t) noexcept {}
inline int removeFault(const std::string&)
{
    return 0;
}
inline int flushFault(const std::string&)
{
    return 0;
}
inline int temporaryRemovalFault() noexcept
{
    return 0;
}
inline void countedFileSync() noexcept {}
inline void countedFileSystemSync() noexcept {}
inline void reachedStep(Step) {}
inline bool noReplaceFault(const std::string&)
{
    return false;
}
inline bool fileSystemTypeFault(const std::string&, long&)
{
    return false;
}
#endif

} // namespace morvel::faults
