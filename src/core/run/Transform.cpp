#include "core/run/Transform.h"

#include "core/fs/DirectoryListing.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel {
namespace {

constexpr std::size_t kTempSuffix = 6; // the XXXXXX of mkostemp

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

[[noreturn]] void throwChanged(const std::string& path)
{
    throw Error("Plik " + quoted(path) + " zmienił się w czasie przebiegu; zostawiono go bez zmian");
}

[[noreturn]] void throwBusy(const std::string& path)
{
    throw Error("Plik " + quoted(path) + " jest właśnie przetwarzany przez inny przebieg programu");
}

// Opens the planned source without following a link and without blocking on a FIFO, and
// only when it is still the regular file planned and no other run holds it. `st` gets its status.
File openSource(const PlannedFile& file, bool forWriting, struct stat& st)
{
    const int flags = (forWriting ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd;
    try {
        fd = openChecked(file.source, flags);
    } catch (const IoError&) {
        struct stat st;
        if (::lstat(file.source.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throwChanged(file.source); // it was a regular file when the run was planned
        throw;
    }
    File source;
    source.adopt(file.source, fd);
    if (::fstat(fd, &st) != 0)
        throwErrno(errno);
    if (!S_ISREG(st.st_mode) || !FileIdentity::of(st).unchanged(file.sourceId))
        throwChanged(file.source);
    // A file without write bits is read-only, whoever runs the program.
    if (forWriting && (st.st_mode & 0222) == 0)
        throw IoError(5);
    if (lockFile(fd) == FileLock::HeldElsewhere)
        throwBusy(file.source);
    return source;
}

// Gives the temporary `temp` the source's permissions, never wider: the source's group where
// the process may set it, else no rights for group and others; no set-id bits; as root also
// the source's owner. What already matches is left alone: two calls fewer for each small file.
void copyAccess(int fd, const struct stat& temp, const struct stat& source)
{
    static const bool root = ::geteuid() == 0;
    mode_t mode = source.st_mode & 0777;
    const uid_t owner = root ? source.st_uid : static_cast<uid_t>(-1);
    const bool sameOwner = owner == static_cast<uid_t>(-1) || owner == temp.st_uid;
    if (!(sameOwner && source.st_gid == temp.st_gid) && ::fchown(fd, owner, source.st_gid) != 0)
        mode &= 0700;
    if (mode != (temp.st_mode & 07777))
        ::fchmod(fd, mode);
}

// Creates an exclusive temporary in `dir` named after `name`, locked before anything is
// written, so a run that cleans up after a killed one never takes it for abandoned. `st`
// gets its status.
File makeTemporary(const std::string& dir, const std::string& name, struct stat& st)
{
    const std::string stem = name.substr(0, 200); // room for the marker within NAME_MAX
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string pattern = joinPath(dir, "." + stem + std::string(kTempMarker) + std::string(kTempSuffix, 'X'));
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            throwPathErrno(errno, pattern);
        File temp;
        temp.adopt(pattern, fd);
        // A cleaner may have taken it between its creation and the lock: then it is gone.
        if (lockFile(fd) != FileLock::HeldElsewhere && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return temp;
        temp.closeQuietly();
    }
    throw IoError(5, "Nie można utworzyć pliku tymczasowego w " + quoted(dir));
}

bool alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

PendingFile::PendingFile(PendingFile&& other) noexcept
    : source_(std::move(other.source_))
    , temp_(std::move(other.temp_))
    , dest_(std::move(other.dest_))
    , read_(other.read_)
    , replaces_(other.replaces_)
    , written_(other.written_)
    , bytes_(other.bytes_)
    , committed_(other.committed_)
{
    other.temp_.assign({});
    other.committed_ = true;
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        discard();
        source_ = std::move(other.source_);
        temp_ = std::move(other.temp_);
        dest_ = std::move(other.dest_);
        read_ = other.read_;
        replaces_ = other.replaces_;
        written_ = other.written_;
        bytes_ = other.bytes_;
        committed_ = other.committed_;
        other.temp_.assign({});
        other.committed_ = true;
    }
    return *this;
}

PendingFile::~PendingFile()
{
    discard();
}

void PendingFile::discard() noexcept
{
    if (!committed_ && !temp_.name().empty())
        ::unlink(temp_.name().c_str());
    temp_.closeQuietly();
    source_.closeQuietly();
    committed_ = true;
}

void PendingFile::commit()
{
    if (committed_)
        return;
    if (replaces_) {
        replacePlanned();
    } else if (::renameat2(AT_FDCWD, temp_.name().c_str(), AT_FDCWD, dest_.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        // A file system that cannot rename without replacing: a hard link never replaces either.
        if ((err == EINVAL || err == ENOSYS) && ::link(temp_.name().c_str(), dest_.c_str()) == 0) {
            ::unlink(temp_.name().c_str());
            err = 0;
        } else if (err == EINVAL || err == ENOSYS) {
            err = errno;
        }
        if (err == EEXIST)
            throw IoError(183, "Plik " + quoted(dest_) + " pojawił się w czasie przebiegu; nie został zastąpiony");
        if (err != 0)
            throwErrno(err);
    }
    committed_ = true;
    temp_.closeQuietly();
}

void PendingFile::replacePlanned()
{
    const int fd = ::open(dest_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // The planned file went away meanwhile: nothing to replace, and nothing may be.
        replaces_.reset();
        commit();
        return;
    }
    if (fd < 0)
        throw IoError(183, "Plik " + quoted(dest_) + " zmienił się w czasie przebiegu; nie został zastąpiony");
    File old;
    old.adopt(dest_, fd);
    struct stat st;
    // The planned file, and not written to since: a change made meanwhile is not thrown away.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !FileIdentity::of(st).unchanged(*replaces_))
        throw IoError(183, "Plik " + quoted(dest_) + " zmienił się w czasie przebiegu; nie został zastąpiony");
    if (lockFile(fd) == FileLock::HeldElsewhere)
        throwBusy(dest_);
    // Swap the two names in one step, then make sure it was the planned file that left.
    const char* temp = temp_.name().c_str();
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat left;
        if (::lstat(temp, &left) == 0 && left.st_dev == st.st_dev && left.st_ino == st.st_ino) {
            ::unlink(temp);
            return;
        }
        ::renameat2(AT_FDCWD, temp, AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE);
        throw IoError(183, "Plik " + quoted(dest_) + " zmienił się w czasie przebiegu; nie został zastąpiony");
    }
    if (errno != EINVAL && errno != ENOSYS)
        throwErrno(errno);
    // No exchange on this file system: the check above is as close as it gets.
    if (::rename(temp, dest_.c_str()) != 0)
        throwErrno(errno);
}

File PendingFile::removeSource()
{
    const std::string& path = source_.name();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            throw IoError(2, "Plik " + quoted(path) + " zniknął w czasie przebiegu; jego odpowiednik " + quoted(dest_) +
                                 " jest gotowy");
        }
        throwErrno(errno);
    }
    if (!FileIdentity::of(st).unchanged(read_)) {
        throw Error("Plik " + quoted(path) + " zmienił się w czasie przebiegu; zostawiono go i jego odpowiednik " +
                    quoted(dest_));
    }
    try {
        removeFile(path);
    } catch (const IoError& e) {
        throw IoError(e.code(), "Nie można usunąć pliku " + quoted(path) + ": " + e.what() +
                                    ". Plik i jego odpowiednik pozostały na dysku");
    }
    return std::move(source_);
}

void PendingFile::keepSource() noexcept
{
    source_.closeQuietly();
}

bool PendingFile::withdraw() noexcept
{
    source_.closeQuietly();
    struct stat st;
    if (!committed_ || replaces_ || ::lstat(dest_.c_str(), &st) != 0 || !FileIdentity::of(st).sameFile(written_))
        return false;
    return ::unlink(dest_.c_str()) == 0;
}

PendingFile transformToTemporary(const PlannedFile& file, const Key& key, const TransformOptions& options,
                                 TransformObserver* observer)
{
    PendingFile pending;
    struct stat sourceStat;
    pending.source_ = openSource(file, options.openSourceForWriting, sourceStat);
    pending.dest_ = file.dest;
    pending.replaces_ = file.replaces;
    pending.committed_ = false;
    struct stat tempStat;
    pending.temp_ = makeTemporary(dirName(file.dest), baseName(file.dest), tempStat);
    pending.written_ = FileIdentity::of(tempStat);
    copyAccess(pending.temp_.handle(), tempStat, sourceStat);

    // One block buffer per thread for all its files: constant memory, no allocation per file.
    thread_local const std::unique_ptr<std::uint8_t, FreeDeleter> buffer(
        static_cast<std::uint8_t*>(std::aligned_alloc(4096, kTransformBlock)));
    if (!buffer)
        throw std::bad_alloc();
    WriteBehind writeBehind(pending.temp_, options.writeBehind);
    const std::size_t most = options.writeRequest == 0 ? kTransformBlock : options.writeRequest;
    std::uint64_t offset = 0;
    for (;;) {
        if (observer && observer->cancelRequested())
            throw Cancelled();
        const std::size_t n = pending.source_.blockRead(buffer.get(), kTransformBlock);
        if (n == 0)
            break;
        key.apply(buffer.get(), n, offset);
        for (std::size_t done = 0; done < n;) {
            const std::size_t request = std::min(n - done, most);
            if (pending.temp_.blockWrite(buffer.get() + done, request) != request)
                throw IoError(101); // a short write is a full disk, never the end of the file
            done += request;
        }
        offset += n;
        writeBehind.wrote(offset);
        if (observer)
            observer->bytesDone(n);
        if (n < kTransformBlock)
            break; // a short block is the end of the file; a later append shows in the check below
    }
    // Written to while it was read: what the temporary holds may be neither version.
    struct stat after;
    if (::fstat(pending.source_.handle(), &after) != 0)
        throwErrno(errno);
    pending.read_ = FileIdentity::of(after);
    if (!pending.read_.unchanged(FileIdentity::of(sourceStat)) || offset != static_cast<std::uint64_t>(after.st_size))
        throwChanged(file.source);
    pending.bytes_ = offset;
    if (options.syncNow)
        pending.temp_.sync();
    else
        writeBehind.finish(offset);
    return pending;
}

void transformFile(const std::string& source, const std::string& dest, const Key& key, const TransformOptions& options,
                   TransformObserver* observer)
{
    PlanOptions planning;
    planning.replaceExisting = options.replaceExisting;
    const RunPlan plan = planRun({{source, dest, {}}}, planning);
    if (plan.refused())
        std::rethrow_exception(plan.refusal);
    TransformOptions opts = options;
    opts.syncNow = true;
    PendingFile pending = transformToTemporary(plan.files.front(), key, opts, observer);
    pending.commit();
    syncDirectory(dirName(dest));
    pending.keepSource();
}

bool isTemporaryName(std::string_view name)
{
    const std::size_t tail = kTempMarker.size() + kTempSuffix;
    if (name.size() <= tail + 1 || name.front() != '.')
        return false;
    if (name.substr(name.size() - tail, kTempMarker.size()) != kTempMarker)
        return false;
    for (const char c : name.substr(name.size() - kTempSuffix))
        if (!alnum(c))
            return false;
    return true;
}

void removeAbandonedTemporaries(const std::string& dir) noexcept
{
    try {
        for (const std::string& name : directoryEntries(dir)) {
            if (!isTemporaryName(name))
                continue;
            const std::string path = joinPath(dir, name);
            const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat held, named;
            // Free to lock means no run writes it; the name must still be that file. Without
            // locks there is no telling, so it stays.
            if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && lockFile(fd) == FileLock::Taken &&
                ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                ::unlink(path.c_str());
            ::close(fd);
        }
    } catch (...) {
        // a folder that cannot be read holds nothing to clean
    }
}

} // namespace morvel
