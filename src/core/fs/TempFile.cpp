#include "core/fs/TempFile.h"

#include "core/fs/DirectoryListing.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"

#include <acl/libacl.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
// Returns the mode given, which may be narrower than `like`'s.
mode_t copyAccess(int fd, const struct stat& temp, const struct stat& like)
{
    static const bool root = ::geteuid() == 0;
    mode_t mode = like.st_mode & 0777;
    const uid_t owner = root ? like.st_uid : static_cast<uid_t>(-1);
    const bool sameOwner = owner == static_cast<uid_t>(-1) || owner == temp.st_uid;
    if (!(sameOwner && like.st_gid == temp.st_gid) && ::fchown(fd, owner, like.st_gid) != 0)
        mode &= 0700;
    if (mode != (temp.st_mode & 07777))
        ::fchmod(fd, mode);
    return mode;
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The names of a file's extended attributes, each ending in NUL; empty where it has none or
// the file system keeps none.
std::vector<char> attributeNames(int fd)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return {};
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE)
            return {};
    }
}

bool hasName(const std::vector<char>& names, const char* name)
{
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        if (std::strcmp(names.data() + at, name) == 0)
            return true;
    }
    return false;
}

// Gives the temporary `fd` the access ACL of the source `from` (where `mode` kept the source's
// mode), so that a folder's default ACL, which the temporary inherited, never widens it; and
// the source's user.* attributes. Files without either cost one listing each.
void copyAclAndAttributes(int from, int fd, mode_t mode, const struct stat& like)
{
    const std::vector<char> source = attributeNames(from);
    if (hasName(source, kAccessAcl) || hasName(attributeNames(fd), kAccessAcl)) {
        // Only the source's own entries where the group could be kept; else the narrowed mode.
        acl_t acl = (mode == (like.st_mode & 0777)) ? ::acl_get_fd(from) : nullptr;
        if (!acl)
            acl = ::acl_from_mode(mode);
        if (acl) {
            ::acl_set_fd(fd, acl);
            ::acl_free(acl);
        }
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < source.size(); at += std::strlen(source.data() + at) + 1) {
        const char* name = source.data() + at;
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got >= 0)
            ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0);
    }
}

[[noreturn]] void throwChanged(const std::string& dest)
{
    throw Error(ErrorCode::AlreadyExists, Message{MessageId::ChangedNotReplaced, {dest}});
}

} // namespace

TempFile::TempFile(TempFile&& other) noexcept
    : file_(std::move(other.file_))
    , replaced_(std::move(other.replaced_))
    , dest_(std::move(other.dest_))
    , identity_(other.identity_)
    , times_(other.times_)
    , state_(std::exchange(other.state_, State::None))
{
}

TempFile& TempFile::operator=(TempFile&& other) noexcept
{
    if (this != &other) {
        discard();
        file_ = std::move(other.file_);
        replaced_ = std::move(other.replaced_);
        dest_ = std::move(other.dest_);
        identity_ = other.identity_;
        times_ = other.times_;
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
    if (state_ == State::Written || (state_ == State::Replaced && replaced_.isOpen()))
        ::unlink(path().c_str());
    file_.closeQuietly();
    replaced_.closeQuietly();
    state_ = State::None;
}

std::string temporaryPattern(const std::string& dest)
{
    const std::string stem = baseName(dest).substr(0, 200); // room for the marker within NAME_MAX
    return joinPath(dirName(dest), "." + stem + std::string(kTempMarker) + std::string(kTempSuffix, 'X'));
}

void TempFile::setTimes(const struct stat& like) noexcept
{
    times_.emplace(like.st_atim, like.st_mtim);
    const timespec times[2] = {like.st_atim, like.st_mtim};
    ::futimens(file_.handle(), times);
}

void TempFile::closeNamed() noexcept
{
    // Coarser times (FAT's two seconds) never match exactly: only a change beyond that counts.
    struct stat st;
    if (times_ && ::fstat(file_.handle(), &st) == 0 && std::abs(st.st_mtim.tv_sec - times_->second.tv_sec) > 2) {
        const timespec times[2] = {times_->first, times_->second};
        ::futimens(file_.handle(), times);
    }
    file_.closeQuietly();
}

TempFile TempFile::create(const std::string& dest, const struct stat& like, int likeFd)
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
            const mode_t mode = copyAccess(fd, st, like);
            if (likeFd >= 0)
                copyAclAndAttributes(likeFd, fd, mode, like);
            return temp;
        }
    }
    throw Error(ErrorCode::AccessDenied, Message{MessageId::NoTemporary, {dirName(dest)}});
}

void TempFile::throwIfVanished() const
{
    const int saved = errno;
    struct stat st;
    if (linkStatus(path(), st) == ENOENT) {
        // Another program deleted it: the name missing is the temporary's, not the source's.
        throw Error(Message{MessageId::TemporaryVanished, {path()}});
    }
    errno = saved;
}

void TempFile::commit()
{
    if (state_ != State::Written)
        return;
    const int err = renameNoReplace(path(), dest_);
    if (err == EEXIST) {
        throw Error(ErrorCode::AlreadyExists, Message{MessageId::AppearedDuringRun, {dest_}});
    }
    if (err == ENOENT)
        throwIfVanished();
    if (err != 0)
        throwErrno(err);
    state_ = State::Named;
    closeNamed();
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
    requireMayReplace(dest_, st.st_mode);
    lockForRun(fd, dest_);
    // Swap the two names in one step, then make sure it was the planned file that left. It
    // stays under the temporary's name, locked, until the batch is complete.
    const char* temp = path().c_str();
    const bool exchange = !faults::noReplaceFault(dest_);
    if (exchange && ::renameat2(AT_FDCWD, temp, AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat left;
        if (linkStatus(temp, left) == 0 && FileIdentity::of(left).sameFile(FileIdentity::of(st))) {
            replaced_ = std::move(old);
            state_ = State::Replaced;
            closeNamed();
            return;
        }
        ::renameat2(AT_FDCWD, temp, AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE);
        throwChanged(dest_);
    }
    if (exchange && errno == ENOENT)
        throwIfVanished();
    if (exchange && errno != EINVAL && errno != ENOSYS)
        throwErrno(errno);
    // No exchange on this file system: the check above is as close as it gets.
    if (::rename(temp, dest_.c_str()) != 0) {
        const int err = errno;
        if (err == ENOENT)
            throwIfVanished();
        throwErrno(err);
    }
    state_ = State::Replaced;
    closeNamed();
}

Withdrawal TempFile::withdraw() noexcept
{
    switch (state_) {
    case State::None:
    case State::Written:
        discard();
        return Withdrawal::Done;
    case State::Replaced:
        return replaced_.isOpen() ? restore() : Withdrawal::Replaced;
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

Withdrawal TempFile::restore() noexcept
{
    // Swap back while the destination is still this file, then the temporary's name holds it.
    struct stat st;
    if (linkStatus(dest_, st) != 0 || !FileIdentity::of(st).sameFile(identity_))
        return Withdrawal::Changed;
    const char* temp = path().c_str();
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE) != 0)
        return Withdrawal::Failed;
    struct stat back;
    if (linkStatus(temp, back) == 0 && FileIdentity::of(back).sameFile(identity_))
        ::unlink(temp);
    replaced_.closeQuietly();
    state_ = State::None;
    return Withdrawal::Done;
}

void requireMayReplace(const std::string& path, mode_t mode)
{
    if ((mode & 0222) == 0)
        throw Error(ErrorCode::AccessDenied);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES || errno == EPERM)
            throw Error(ErrorCode::AccessDenied);
        throwPathErrno(errno, path);
    }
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
