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
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace morvel {
namespace {

constexpr std::size_t kTempSuffix = 6; // the XXXXXX of mkostemp
// The first character of the suffix of a temporary that holds a whole version of a file: the
// file rewritten in place, or an old file stepped aside. Other temporaries never begin so.
constexpr char kWholeMark = 'R';

// The suffix of a temporary's name.
std::string randomSuffix(bool whole)
{
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQSTUVWXYZ"; // no R
    thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
    std::string suffix;
    for (std::size_t k = 0; k < kTempSuffix; ++k)
        suffix += kChars[random() % (sizeof kChars - 1)];
    if (whole)
        suffix[0] = kWholeMark;
    return suffix;
}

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

[[noreturn]] void throwLinked(const std::string& dest)
{
    throw Error(Message(MessageId::LinkedDuringRun, {dest}));
}

} // namespace

TempFile::TempFile(TempFile&& other) noexcept
    : folder_(std::move(other.folder_))
    , tempName_(std::move(other.tempName_))
    , destName_(std::move(other.destName_))
    , file_(std::move(other.file_))
    , replaced_(std::move(other.replaced_))
    , dest_(std::move(other.dest_))
    , identity_(other.identity_)
    , times_(other.times_)
    , whole_(other.whole_)
    , log_(other.log_)
    , state_(std::exchange(other.state_, State::None))
{
}

TempFile& TempFile::operator=(TempFile&& other) noexcept
{
    if (this != &other) {
        discard();
        folder_ = std::move(other.folder_);
        tempName_ = std::move(other.tempName_);
        destName_ = std::move(other.destName_);
        file_ = std::move(other.file_);
        replaced_ = std::move(other.replaced_);
        dest_ = std::move(other.dest_);
        identity_ = other.identity_;
        times_ = other.times_;
        whole_ = other.whole_;
        log_ = other.log_;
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
    if (folder_ && (state_ == State::Written || (state_ == State::Replaced && replaced_.isOpen()))) {
        if (state_ == State::Replaced) {
            try {
                faults::reachedStep(faults::Step::DropReplaced);
            } catch (...) {
                // a test's hook has nothing to say here
            }
        }
        int err = faults::temporaryRemovalFault();
        if (err == 0 && ::unlinkat(folder_->handle(), tempName_.c_str(), 0) != 0)
            err = errno;
        if (err != 0 && err != ENOENT && log_) {
            try {
                log_->add(folder_->pathOf(tempName_));
            } catch (...) {
                // told no more than the run's error says
            }
        }
    }
    file_.closeQuietly();
    replaced_.closeQuietly();
    state_ = State::None;
}

// The longest stem of a temporary's name: with the dot, the marker and the suffix it fits the
// 255 bytes of NAME_MAX, and the 255 UTF-16 units of exFAT and VFAT.
constexpr std::size_t kMostStem = 255 - 1 - kTempMarker.size() - kTempSuffix;

// The stem of a temporary's name for `name`: the name itself, or as much of it as fits, cut
// where a character begins (a UTF-8 sequence is never split).
std::string_view stemOf(std::string_view name)
{
    if (name.size() <= kMostStem)
        return name;
    std::size_t cut = kMostStem;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

namespace {

// A folder as a message names it: "." for the current one, no slash at the end.
std::string shownFolder(const Folder& folder)
{
    std::string where = folder.path().empty() ? "." : folder.path();
    while (where.size() > 1 && where.back() == '/')
        where.pop_back();
    return where;
}

} // namespace

std::string temporaryPattern(const std::string& dest)
{
    const std::string stem(stemOf(baseName(dest)));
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

TempFile TempFile::create(std::shared_ptr<const Folder> folder, std::string destName, const struct stat& like,
                          int likeFd, bool whole, TemporaryLog* log)
{
    faults::reachedStep(faults::Step::CreateTemporary);
    std::string head = ".";
    head += stemOf(destName);
    head += kTempMarker;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = head + randomSuffix(whole);
        const int fd = folder->openFile(name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            // The source is fine: the folder refused the temporary, so the error names the folder.
            const int err = errno;
            throw Error::fromErrno(err).withMessage(Message(MessageId::TemporaryRefused, {shownFolder(*folder)},
                                                            static_cast<std::uint64_t>(err), FileType::Special,
                                                            errnoText(err)));
        }
        TempFile temp;
        temp.file_.adopt(folder->pathOf(name), fd);
        struct stat st;
        // A cleaner may have taken it between its creation and the lock: then it is gone.
        if (lockFile(fd) != FileLock::HeldElsewhere && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            temp.dest_ = folder->pathOf(destName);
            temp.tempName_ = name;
            temp.destName_ = std::move(destName);
            temp.folder_ = std::move(folder);
            temp.identity_ = FileIdentity::of(st);
            temp.state_ = State::Written;
            temp.whole_ = whole;
            temp.log_ = log;
            const mode_t mode = copyAccess(fd, st, like);
            if (likeFd >= 0)
                copyAclAndAttributes(likeFd, fd, mode, like);
            return temp;
        }
    }
    throw Error(ErrorCode::AccessDenied, Message{MessageId::NoTemporary, {shownFolder(*folder)}});
}

void TemporaryLog::add(std::string path) noexcept
{
    const std::lock_guard<std::mutex> lock(mutex_);
    try {
        paths_.push_back(std::move(path));
    } catch (...) {
        // out of memory: the run's error is all that is said
    }
}

std::vector<std::string> TemporaryLog::take()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(paths_, {});
}

void TempFile::throwIfVanished() const
{
    const int saved = errno;
    struct stat st;
    if (folder_->status(tempName_, st) == ENOENT) {
        // Another program deleted it: the name missing is the temporary's, not the source's.
        throw Error(Message{MessageId::TemporaryVanished, {path()}});
    }
    errno = saved;
}

void TempFile::commit()
{
    if (state_ != State::Written)
        return;
    faults::reachedStep(faults::Step::PutInPlace);
    const int err = renameNoReplace(*folder_, tempName_, destName_);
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

std::string TempFile::freshName() const
{
    // Piece by piece: `"." + std::string(...)` trips GCC 12's -Wrestrict at -O2.
    std::string name = ".";
    name += stemOf(destName_);
    name += kTempMarker;
    name += randomSuffix(true);
    return name;
}

void TempFile::replace(const FileIdentity& planned, int leaseFd)
{
    if (state_ != State::Written)
        return;
    const Folder& dir = *folder_;
    const int fd = dir.openFile(destName_, O_RDONLY);
    if (fd < 0 && errno == ENOENT) {
        // A file rewritten in place that another program deleted meanwhile stays deleted.
        if (whole_) {
            throw Error(ErrorCode::FileNotFound, Message(MessageId::DeletedDuringRun, {dest_}));
        }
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
    requireMayReplace(dir, destName_, st.st_mode);
    lockForRun(fd, dest_);
    // Rewritten in place, a file that got another name meanwhile would keep its old contents
    // under that name.
    if (whole_ && st.st_nlink > 1)
        throwLinked(dest_);
    faults::reachedStep(faults::Step::PutInPlace);
    // Swap the two names in one step, then make sure it was the planned file that left, unchanged
    // (a write through a descriptor opened earlier lands after any check made before) and not
    // opened for writing while it had the name (its lease unbroken). It stays under the
    // temporary's name, locked, until the batch is complete.
    const int d = dir.handle();
    const bool exchange = !faults::noReplaceFault(dest_);
    if (exchange && ::renameat2(d, tempName_.c_str(), d, destName_.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat left;
        if (dir.status(tempName_, left) == 0 && FileIdentity::of(left).unchanged(FileIdentity::of(st)) &&
            !(whole_ && left.st_nlink > 1) && readLeaseHeld(leaseFd)) {
            replaced_ = std::move(old);
            state_ = State::Replaced;
            closeNamed();
            return;
        }
        ::renameat2(d, tempName_.c_str(), d, destName_.c_str(), RENAME_EXCHANGE);
        throwChanged(dest_);
    }
    if (exchange && errno == ENOENT)
        throwIfVanished();
    if (exchange && errno != EINVAL && errno != ENOSYS)
        throwErrno(errno);
    // No exchange on this file system (exFAT, FAT, some FUSE): never a rename over the old file,
    // which such drivers carry out as a deletion and then a new entry. The old file first steps
    // aside under a temporary's name, then the new one takes the name: whenever a crash comes,
    // one whole version has the name or a temporary's name, and the next run's clean-up gives
    // the name back to a temporary only where nothing else holds the data.
    std::string aside;
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        aside = freshName();
        err = renameNoReplace(dir, destName_, aside);
    }
    if (err == ENOENT)
        throwChanged(dest_);
    if (err != 0)
        throwErrno(err);
    struct stat left;
    if (dir.status(aside, left) != 0 || !FileIdentity::of(left).unchanged(FileIdentity::of(st)) ||
        (whole_ && left.st_nlink > 1) || !readLeaseHeld(leaseFd)) {
        renameNoReplace(dir, aside, destName_);
        throwChanged(dest_);
    }
    faults::reachedStep(faults::Step::TakeName);
    err = renameNoReplace(dir, tempName_, destName_);
    if (err != 0) {
        renameNoReplace(dir, aside, destName_);
        if (err == ENOENT)
            throwIfVanished();
        if (err == EEXIST)
            throwChanged(dest_);
        throwErrno(err);
    }
    // From now on the temporary's name is the old file's, which goes once the batch is complete.
    tempName_ = std::move(aside);
    replaced_ = std::move(old);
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
    if (const int err = folder_->status(destName_, st)) {
        if (err != ENOENT)
            return Withdrawal::Failed;
        state_ = State::None;
        return Withdrawal::Done;
    }
    if (!FileIdentity::of(st).sameFile(identity_))
        return Withdrawal::Changed;
    if (folder_->remove(destName_) != 0)
        return Withdrawal::Failed;
    state_ = State::None;
    return Withdrawal::Done;
}

Withdrawal TempFile::restore() noexcept
{
    // Swap back while the destination is still this file, then the temporary's name holds it.
    const Folder& dir = *folder_;
    struct stat st;
    if (dir.status(destName_, st) != 0 || !FileIdentity::of(st).sameFile(identity_))
        return Withdrawal::Changed;
    const int d = dir.handle();
    if (::renameat2(d, tempName_.c_str(), d, destName_.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat back;
        if (dir.status(tempName_, back) == 0 && FileIdentity::of(back).sameFile(identity_))
            ::unlinkat(d, tempName_.c_str(), 0);
    } else if (errno == EINVAL || errno == ENOSYS || faults::noReplaceFault(dest_)) {
        // No exchange: the new file goes, then the old one takes its name back. A crash between
        // leaves the old one whole under the temporary's name, which the next run gives back.
        if (dir.remove(destName_) != 0 || renameNoReplace(dir, tempName_, destName_) != 0)
            return Withdrawal::Failed;
    } else {
        return Withdrawal::Failed;
    }
    replaced_.closeQuietly();
    state_ = State::None;
    return Withdrawal::Done;
}

void requireMayReplace(const Folder& folder, const std::string& name, mode_t mode)
{
    if ((mode & 0222) == 0)
        throw Error(ErrorCode::AccessDenied);
    if (::faccessat(folder.handle(), name.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES || errno == EPERM)
            throw Error(ErrorCode::AccessDenied);
        throwErrno(errno);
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

namespace {

// The names in the held `folder`, but "." and "..".
std::vector<std::string> namesIn(const Folder& folder)
{
    std::vector<std::string> names;
    const int fd = ::openat(folder.handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(d);
    return names;
}

bool endsInEncryptedSuffix(std::string_view name)
{
    if (name.size() < 4)
        return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".zak";
}

// What is to become of an abandoned temporary whose name was made for `stem`.
enum class Fate { Remove, Restore, Keep };

Fate fateOf(std::string_view temp, std::string_view stem, const std::set<std::string, std::less<>>& names)
{
    if (names.count(stem) > 0)
        return Fate::Remove; // the name holds the file, old or new: the temporary is a copy
    const bool maybeCut = stem.size() + 3 >= kMostStem;
    if (maybeCut) {
        const auto from = names.lower_bound(stem);
        if (from != names.end() && from->compare(0, stem.size(), stem) == 0)
            return Fate::Remove;
        return Fate::Keep; // the name it was for is not known: nothing is guessed
    }
    // A whole version of a file rewritten in place, or stepped aside: complete before it took
    // or gave up the name, so it is the file itself.
    if (temp[temp.size() - kTempSuffix] == kWholeMark)
        return Fate::Restore;
    // A counterpart: while the file it is made from is there, it may be half written.
    if (endsInEncryptedSuffix(stem) && names.count(stem.substr(0, stem.size() - 4)) > 0)
        return Fate::Remove;
    for (auto it = names.lower_bound(stem); it != names.end() && it->compare(0, stem.size(), stem) == 0; ++it) {
        if (it->size() == stem.size() + 4)
            return Fate::Remove; // its source, named with four more characters
    }
    // Neither its name nor its source: it may be half written, or all that is left. Kept.
    return Fate::Keep;
}

} // namespace

TemporaryCleanup removeAbandonedTemporaries(const Folder& folder) noexcept
{
    TemporaryCleanup cleanup;
    std::vector<std::string>& kept = cleanup.kept;
    bool& changed = cleanup.changed;
    try {
        const std::vector<std::string> all = namesIn(folder);
        std::set<std::string, std::less<>> names;
        for (const std::string& name : all) {
            if (!isTemporaryName(name))
                names.insert(name);
        }
        for (const std::string& name : all) {
            if (!isTemporaryName(name))
                continue;
            const int fd = folder.openFile(name, O_RDONLY);
            if (fd < 0)
                continue;
            File held;
            held.adopt(folder.pathOf(name), fd);
            struct stat heldStat, named;
            // Free to lock means no run writes it; the name must still be that file. Without
            // locks there is no telling, so it stays.
            if (::fstat(fd, &heldStat) != 0 || !S_ISREG(heldStat.st_mode) || lockFile(fd) != FileLock::Taken ||
                folder.status(name, named) != 0 || !FileIdentity::of(named).sameFile(FileIdentity::of(heldStat)))
                continue;
            const std::string_view stem =
                std::string_view(name).substr(1, name.size() - 1 - kTempMarker.size() - kTempSuffix);
            switch (fateOf(name, stem, names)) {
            case Fate::Remove:
                changed |= ::unlinkat(folder.handle(), name.c_str(), 0) == 0;
                break;
            case Fate::Restore:
                if (renameNoReplace(folder, name, std::string(stem)) == 0) {
                    names.emplace(stem);
                    changed = true;
                    break;
                }
                kept.push_back(folder.pathOf(name));
                break;
            case Fate::Keep:
                kept.push_back(folder.pathOf(name));
                break;
            }
        }
        if (changed)
            folder.sync();
    } catch (...) {
        // a folder that cannot be read holds nothing to clean
    }
    return cleanup;
}

} // namespace morvel
