#include "core/fs/TempFile.h"

#include "core/fs/DirectoryListing.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace morvel {
namespace {

constexpr std::size_t kTempSuffix = 6; // the XXXXXX of mkostemp

bool alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Gives the temporary `fd` the permissions of `like`, never wider: that file's group where
// the process may set it, else no rights for group and others; no set-id bits; as root also
// that file's owner. What already matches is left alone: two calls fewer for each small file.
void copyAccess(int fd, const struct stat& temp, const struct stat& like)
{
    static const bool root = ::geteuid() == 0;
    mode_t mode = like.st_mode & 0777;
    const uid_t owner = root ? like.st_uid : static_cast<uid_t>(-1);
    const bool sameOwner = owner == static_cast<uid_t>(-1) || owner == temp.st_uid;
    if (!(sameOwner && like.st_gid == temp.st_gid) && ::fchown(fd, owner, like.st_gid) != 0)
        mode &= 0700;
    if (mode != (temp.st_mode & 07777))
        ::fchmod(fd, mode);
}

[[noreturn]] void throwChanged(const std::string& dest)
{
    throw Error(ErrorCode::AlreadyExists,
                "Plik " + quoted(dest) + " zmienił się w czasie przebiegu; nie został zastąpiony");
}

} // namespace

TempFile::TempFile(TempFile&& other) noexcept
    : file_(std::move(other.file_))
    , dest_(std::move(other.dest_))
    , identity_(other.identity_)
    , state_(std::exchange(other.state_, State::None))
{
}

TempFile& TempFile::operator=(TempFile&& other) noexcept
{
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        dest_ = std::move(other.dest_);
        identity_ = other.identity_;
        state_ = std::exchange(other.state_, State::None);
    }
    return *this;
}

TempFile::~TempFile()
{
    discard();
}

void TempFile::discard() noexcept
{
    if (state_ == State::Written)
        ::unlink(path().c_str());
    file_.closeQuietly();
    state_ = State::None;
}

std::string temporaryPattern(const std::string& dest)
{
    const std::string stem = baseName(dest).substr(0, 200); // room for the marker within NAME_MAX
    return joinPath(dirName(dest), "." + stem + std::string(kTempMarker) + std::string(kTempSuffix, 'X'));
}

TempFile TempFile::create(const std::string& dest, const struct stat& like)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string pattern = temporaryPattern(dest);
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            throwPathErrno(errno, pattern);
        TempFile temp;
        temp.file_.adopt(std::move(pattern), fd);
        struct stat st;
        // A cleaner may have taken it between its creation and the lock: then it is gone.
        if (lockFile(fd) != FileLock::HeldElsewhere && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            temp.dest_ = dest;
            temp.identity_ = FileIdentity::of(st);
            temp.state_ = State::Written;
            copyAccess(fd, st, like);
            return temp;
        }
    }
    throw Error(ErrorCode::AccessDenied, "Nie można utworzyć pliku tymczasowego w " + quoted(dirName(dest)));
}

void TempFile::throwIfVanished() const
{
    const int saved = errno;
    struct stat st;
    if (linkStatus(path(), st) == ENOENT) {
        // Another program deleted it: the name missing is the temporary's, not the source's.
        throw Error("Plik tymczasowy " + quoted(path()) +
                    " zniknął w czasie przebiegu (usunął go inny program); plik źródłowy jest bez zmian");
    }
    errno = saved;
}

void TempFile::commit()
{
    if (state_ != State::Written)
        return;
    const int err = renameNoReplace(path(), dest_);
    if (err == EEXIST) {
        throw Error(ErrorCode::AlreadyExists,
                    "Plik " + quoted(dest_) + " pojawił się w czasie przebiegu; nie został zastąpiony");
    }
    if (err == ENOENT)
        throwIfVanished();
    if (err != 0)
        throwErrno(err);
    state_ = State::Named;
    file_.closeQuietly();
}

void TempFile::replace(const FileIdentity& planned)
{
    if (state_ != State::Written)
        return;
    const int fd = openNoFollow(dest_, O_RDONLY);
    if (fd < 0 && errno == ENOENT) {
        // The planned file went away meanwhile: nothing to replace, and nothing may be.
        commit();
        return;
    }
    if (fd < 0)
        throwChanged(dest_);
    File old;
    old.adopt(dest_, fd);
    struct stat st;
    // The planned file, and not written to since: a change made meanwhile is not thrown away.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !FileIdentity::of(st).unchanged(planned))
        throwChanged(dest_);
    lockForRun(fd, dest_);
    // Swap the two names in one step, then make sure it was the planned file that left.
    const char* temp = path().c_str();
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat left;
        if (linkStatus(temp, left) == 0 && FileIdentity::of(left).sameFile(FileIdentity::of(st))) {
            ::unlink(temp);
            state_ = State::Replaced;
            file_.closeQuietly();
            return;
        }
        ::renameat2(AT_FDCWD, temp, AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE);
        throwChanged(dest_);
    }
    if (errno == ENOENT)
        throwIfVanished();
    if (errno != EINVAL && errno != ENOSYS)
        throwErrno(errno);
    // No exchange on this file system: the check above is as close as it gets.
    if (::rename(temp, dest_.c_str()) != 0) {
        const int err = errno;
        if (err == ENOENT)
            throwIfVanished();
        throwErrno(err);
    }
    state_ = State::Replaced;
    file_.closeQuietly();
}

Withdrawal TempFile::withdraw() noexcept
{
    switch (state_) {
    case State::None:
    case State::Written:
        discard();
        return Withdrawal::Done;
    case State::Replaced:
        return Withdrawal::Replaced;
    case State::Named:
        break;
    }
    struct stat st;
    if (const int err = linkStatus(dest_, st)) {
        if (err != ENOENT)
            return Withdrawal::Failed;
        state_ = State::None;
        return Withdrawal::Done;
    }
    if (!FileIdentity::of(st).sameFile(identity_))
        return Withdrawal::Changed;
    try {
        removeFile(dest_);
    } catch (const Error&) {
        return Withdrawal::Failed;
    }
    state_ = State::None;
    return Withdrawal::Done;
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
            const int fd = openNoFollow(path, O_RDONLY);
            if (fd < 0)
                continue;
            File held;
            held.adopt(path, fd);
            struct stat heldStat, named;
            // Free to lock means no run writes it; the name must still be that file. Without
            // locks there is no telling, so it stays.
            if (::fstat(fd, &heldStat) == 0 && S_ISREG(heldStat.st_mode) && lockFile(fd) == FileLock::Taken &&
                linkStatus(path, named) == 0 && FileIdentity::of(named).sameFile(FileIdentity::of(heldStat)))
                ::unlink(path.c_str());
        }
    } catch (...) {
        // a folder that cannot be read holds nothing to clean
    }
}

} // namespace morvel
