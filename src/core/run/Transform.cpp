#include "core/run/Transform.h"

#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace morvel {
namespace {

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

bool allZero(const std::uint8_t* bytes, std::size_t n) noexcept
{
    return n > 0 && bytes[0] == 0 && std::memcmp(bytes, bytes + 1, n - 1) == 0;
}

[[noreturn]] void throwChanged(const std::string& path)
{
    throw Error(Message{MessageId::ChangedDuringRun, {path}});
}

// Opens the planned source, only when it is still the regular file planned and no other run
// holds it. `st` gets its status.
File openSource(const PlannedFile& file, bool forWriting, struct stat& st)
{
    const Folder& folder = *file.sourceFolder;
    const int fd = folder.openFile(file.sourceName, forWriting ? O_RDWR : O_RDONLY);
    if (fd < 0) {
        const int err = errno;
        struct stat now;
        if (folder.status(file.sourceName, now) == 0 && !S_ISREG(now.st_mode))
            throwChanged(file.source); // it was a regular file when the run was planned
        throwErrno(err);
    }
    File source;
    source.adopt(file.source, fd);
    st = statusOf(source);
    if (!S_ISREG(st.st_mode) || !FileIdentity::of(st).unchanged(file.sourceId))
        throwChanged(file.source);
    // A file without write bits is read-only, whoever runs the program.
    if (forWriting && (st.st_mode & 0222) == 0)
        throw Error(ErrorCode::AccessDenied);
    lockForRun(fd, file.source);
    return source;
}

} // namespace

bool PendingFile::inPlace() const noexcept
{
    return replaces_ && replaces_->sameFile(read_);
}

void PendingFile::commit()
{
    if (!inPlace()) {
        if (replaces_)
            temp_.replace(*replaces_);
        else
            temp_.commit();
        return;
    }
    // In place, the source is the file replaced: its lock goes, and the replacement takes it
    // again while it checks that the file is still the one read. Its read lease stays through
    // the swap, which is undone when the lease was broken meanwhile.
    if (!leased_) {
        source_.closeQuietly();
        temp_.replace(*replaces_);
        return;
    }
    unlockFile(source_.handle());
    try {
        temp_.replace(*replaces_, source_.handle());
    } catch (...) {
        releaseSource();
        throw;
    }
    releaseSource();
}

void PendingFile::releaseSource() noexcept
{
    // An opener waiting for the lease goes on now, not when the batch is let go.
    if (leased_)
        releaseLease(source_.handle());
    leased_ = false;
    source_.closeQuietly();
}

File PendingFile::removeSource()
{
    if (inPlace())
        return std::move(source_); // its name holds the new file: nothing to delete
    const std::string& path = source_.name();
    // The name, looked up again in the folder held, must still be the file read, unchanged,
    // right before it goes.
    struct stat st;
    if (const int err = sourceFolder_->status(sourceName_, st)) {
        if (err == ENOENT) {
            throw Error(ErrorCode::FileNotFound, Message{MessageId::VanishedDuringRun, {path, dest()}});
        }
        throwErrno(err);
    }
    if (!FileIdentity::of(st).unchanged(read_)) {
        throw Error(Message{MessageId::ChangedBothKept, {path, dest()}});
    }
    if (const int err = sourceFolder_->remove(sourceName_)) {
        const Error e = Error::fromErrno(err);
        if (err == ENOENT)
            throw Error(ErrorCode::FileNotFound, Message{MessageId::VanishedDuringRun, {path, dest()}});
        throw e.withMessage(Message{MessageId::CannotDelete, {path}, 0, FileType::Special, e.what()});
    }
    return std::move(source_);
}

void PendingFile::keepSource() noexcept
{
    source_.closeQuietly();
}

Withdrawal PendingFile::withdraw() noexcept
{
    source_.closeQuietly();
    return temp_.withdraw();
}

PendingFile transformToTemporary(const PlannedFile& file, const Key& key, const TransformOptions& options,
                                 TransformObserver* observer, const RunTuning& tuning)
{
    PendingFile pending;
    struct stat sourceStat;
    pending.source_ = openSource(file, options.openSourceForWriting, sourceStat);
    pending.sourceFolder_ = file.sourceFolder;
    pending.sourceName_ = file.sourceName;
    pending.replaces_ = file.replaces;
    const bool inPlace = file.replaces && file.replaces->sameFile(file.sourceId);
    // Rewritten in place, the file is watched for writers from here to the swap: an open for
    // writing breaks the lease even when what it writes leaves size and times as they were.
    pending.leased_ = inPlace && !options.openSourceForWriting && takeReadLease(pending.source_.handle());
    pending.temp_ = TempFile::create(file.destFolder, file.destName, sourceStat, pending.source_.handle(), inPlace,
                                     options.leftTemporaries);
    File& temp = pending.temp_.file();

    // One block buffer per thread for all its files: constant memory, no allocation per file.
    thread_local const std::unique_ptr<std::uint8_t, FreeDeleter> buffer(
        static_cast<std::uint8_t*>(std::aligned_alloc(4096, kTransformBlock)));
    if (!buffer)
        throw std::bad_alloc();
    WriteBehind writeBehind(temp, tuning.writeBehind);
    const std::size_t most = tuning.writeRequest == 0 ? kTransformBlock : tuning.writeRequest;
    std::uint64_t offset = 0;
    bool holeAtEnd = false;
    for (;;) {
        if (observer && observer->cancelRequested())
            throw Cancelled();
        // An opener waits for a broken lease until it is let go: it waits a block, not the file.
        if (pending.leased_ && !readLeaseHeld(pending.source_.handle()))
            throwChanged(file.source);
        const std::size_t n = pending.source_.readBlock(buffer.get(), kTransformBlock);
        if (n == 0)
            break;
        key.apply(buffer.get(), n, offset);
        if (allZero(buffer.get(), n)) {
            // A hole reads as these zeros: a sparse file comes back sparse. The length is set
            // at the end, in case the file ends in a hole.
            if (::lseek(temp.handle(), static_cast<off_t>(n), SEEK_CUR) < 0)
                throwErrno(errno);
            holeAtEnd = true;
            offset += n;
            if (observer)
                observer->bytesDone(n);
            if (n < kTransformBlock)
                break;
            continue;
        }
        holeAtEnd = false;
        for (std::size_t done = 0; done < n;) {
            // A short write is followed by another, which says why (a full disk, a failing
            // one); a write of nothing at all is a full disk, never the end of the file.
            const std::size_t wrote = temp.writeBlock(buffer.get() + done, std::min(n - done, most));
            if (wrote == 0)
                throw Error(ErrorCode::DiskFull);
            done += wrote;
        }
        offset += n;
        writeBehind.wrote(offset);
        if (observer)
            observer->bytesDone(n);
        if (n < kTransformBlock)
            break; // a short block is the end of the file; a later append shows in the check below
    }
    if (holeAtEnd && ::ftruncate(temp.handle(), static_cast<off_t>(offset)) != 0)
        throwErrno(errno);
    // Written to while it was read: what the temporary holds may be neither version.
    const struct stat after = statusOf(pending.source_);
    pending.read_ = FileIdentity::of(after);
    if (!pending.read_.unchanged(FileIdentity::of(sourceStat)) || offset != static_cast<std::uint64_t>(after.st_size) ||
        (pending.leased_ && !readLeaseHeld(pending.source_.handle())))
        throwChanged(file.source);
    pending.bytes_ = offset;
    pending.temp_.setTimes(after); // a round trip keeps the file's times
    if (options.syncNow)
        pending.temp_.sync();
    else
        writeBehind.finish(offset);
    return pending;
}

void transformFile(const std::string& source, const std::string& dest, const Key& key, const TransformOptions& options,
                   TransformObserver* observer, const RunTuning& tuning)
{
    PlanOptions planning;
    planning.replaceExisting = options.replaceExisting;
    const RunPlan plan = planRun(std::vector<RunItem>{{source, dest, {}}}, planning);
    if (const auto& refusal = plan.refusal)
        throw errorOf(*refusal);
    TransformOptions opts = options;
    opts.syncNow = true;
    PendingFile pending = transformToTemporary(plan.file(0), key, opts, observer, tuning);
    pending.commit();
    pending.destFolder()->sync();
    pending.keepSource();
}

} // namespace morvel
