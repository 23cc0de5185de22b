#include "core/fs/FileSystem.h"

#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/Folder.h"

#include "core/text/Names.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace morvel {
namespace {

int openRetrying(const Folder& folder, const std::string& name, int flags, unsigned mode) noexcept
{
    int fd;
    do {
        fd = ::openat(folder.handle(), name.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool exists(const Folder& folder, const std::string& name)
{
    struct stat st;
    return folder.status(name, st) == 0;
}

// Copies `from` to the new name `to` (never replacing) and makes the copy durable; on failure
// nothing of the copy is left.
void copyAcrossFileSystems(const FolderName& from, const FolderName& to)
{
    File source;
    source.adopt(from.folder->pathOf(from.name), openIn(*from.folder, from.name, O_RDONLY | O_NOCTTY));
    const struct stat st = statusOf(source);
    const int fd = openIn(*to.folder, to.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, st.st_mode & 07777);
    const auto removeCopy = [&to] { ::unlinkat(to.folder->handle(), to.name.c_str(), 0); };
    try {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            const std::size_t n = source.readBlock(buffer.data(), buffer.size());
            if (n == 0)
                break;
            std::size_t done = 0;
            while (done < n) {
                const ssize_t w = ::write(fd, buffer.data() + done, n - done);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    throwErrno(w < 0 ? errno : ENOSPC);
                done += static_cast<std::size_t>(w);
            }
        }
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
        if (::fdatasync(fd) != 0)
            throwErrno(errno);
        if (::close(fd) != 0)
            throwErrno(errno);
    } catch (...) {
        ::close(fd);
        removeCopy();
        throw;
    }
    try {
        to.folder->sync();
    } catch (...) {
        removeCopy();
        throw;
    }
}

} // namespace

int openIn(const Folder& folder, const std::string& name, int flags, unsigned mode)
{
    const int fd = openRetrying(folder, name, flags, mode);
    if (fd < 0)
        throwErrno(errno);
    return fd;
}

int openChecked(const std::string& path, int flags, unsigned mode)
{
    if (path.empty())
        throw Error(ErrorCode::FileNotFound);
    const FolderName file = Folder::openParentOf(path);
    return openIn(*file.folder, file.name, flags, mode);
}

File openFolder(const std::string& dir)
{
    File folder;
    folder.adopt(dir, openIn(*Folder::open(dir), ".", O_RDONLY | O_DIRECTORY));
    return folder;
}

struct stat statusOf(const File& file)
{
    struct stat st;
    if (::fstat(file.handle(), &st) != 0)
        throwErrno(errno);
    return st;
}

FileLock lockFile(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return FileLock::Taken;
    return errno == EWOULDBLOCK ? FileLock::HeldElsewhere : FileLock::Unsupported;
}

void lockForRun(int fd, const std::string& path)
{
    // Without lock support there is no telling; the run goes on, as it always could.
    if (lockFile(fd) == FileLock::HeldElsewhere)
        throw Error(Message{MessageId::FileInUse, {path}});
}

void unlockFile(int fd) noexcept
{
    while (::flock(fd, LOCK_UN) != 0 && errno == EINTR) {
    }
}

namespace {

// The signal a lease break sends. SIGIO, the kernel's default, would end the program; SIGURG is
// ignored unless someone handles it, and is used only while nobody does.
bool leaseSignalIgnored() noexcept
{
    struct sigaction now {};
    return ::sigaction(SIGURG, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
           (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN);
}

} // namespace

bool takeReadLease(int fd) noexcept
{
    if (!leaseSignalIgnored() || ::fcntl(fd, F_SETSIG, SIGURG) != 0)
        return false;
    return ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
}

bool readLeaseHeld(int fd) noexcept
{
    // A lease being broken reads as F_UNLCK already, while the opener still waits for it.
    return fd < 0 || ::fcntl(fd, F_GETLEASE) == F_RDLCK;
}

void releaseLease(int fd) noexcept
{
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
}

bool fileExists(const std::string& path)
{
    if (path.empty())
        return false;
    try {
        const FolderName file = Folder::openParentOf(path);
        struct stat st;
        return ::fstatat(file.folder->handle(), file.name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
    } catch (const Error&) {
        return false; // no folder, no file
    }
}

void changeDir(const std::string& path)
{
    if (path.empty())
        throw Error(ErrorCode::InvalidFilename);
    if (::chdir(path.c_str()) != 0) {
        if (errno == ENOENT)
            throw Error(ErrorCode::InvalidFilename); // a missing folder is a bad path
        throwErrno(errno);
    }
}

std::string currentDir()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            throwErrno(errno);
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

void moveFile(const std::string& from, const std::string& to)
{
    if (from.empty())
        throw Error(ErrorCode::FileNotFound);
    if (to.empty())
        throw Error(ErrorCode::InvalidFilename);
    const FolderName source = Folder::openParentOf(from);
    if (!exists(*source.folder, source.name))
        throw Error(ErrorCode::FileNotFound);
    const FolderName target = Folder::openParentOf(to);
    if (exists(*target.folder, target.name))
        throw Error(ErrorCode::AlreadyExists);
    const int err = renameNoReplace(*source.folder, source.name, *target.folder, target.name);
    if (err == 0)
        return;
    if (err != EXDEV)
        throwErrno(err);
    copyAcrossFileSystems(source, target);
    if (::unlinkat(source.folder->handle(), source.name.c_str(), 0) != 0) {
        const int unlinkErr = errno;
        ::unlinkat(target.folder->handle(), target.name.c_str(), 0);
        throwErrno(unlinkErr);
    }
}

namespace {

// Renames `from` in the folder `fromDir` to `to` in `toDir` without
// ever replacing `to`; `faked` acts as on FAT. Returns 0 or the errno.
int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to, bool faked) noexcept
{
    if (!faked && ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (!faked && errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot rename without replacing: a hard link can't replace either.
    if (faked)
        errno = EPERM;
    if (!faked && ::linkat(fromDir, from, toDir, to, 0) == 0) {
        if (::unlinkat(fromDir, from, 0) != 0) {
            const int err = errno;
            ::unlinkat(toDir, to, 0);
            return err;
        }
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS &&
        errno != EMLINK)
        return errno;
    // Neither (FAT, exFAT): a plain rename after a check that the name is free. Another run
    // cannot take the name meanwhile, since runs lock their files and the temporary is this
    // run's; another program creating the name in the moment between the check and the rename
    // is the one case left, a window of a few system calls.
    struct stat st;
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    if (::renameat(fromDir, from, toDir, to) != 0)
        return errno;
    return 0;
}

} // namespace

int renameNoReplace(const Folder& folder, const std::string& from, const std::string& to) noexcept
{
    return renameNoReplace(folder, from, folder, to);
}

int renameNoReplace(const Folder& fromFolder, const std::string& from, const Folder& toFolder,
                    const std::string& to) noexcept
{
    bool faked = false;
    try {
        faked = faults::noReplaceFault(toFolder.pathOf(to));
    } catch (...) {
        return ENOMEM;
    }
    return renameNoReplaceAt(fromFolder.handle(), from.c_str(), toFolder.handle(), to.c_str(), faked);
}

void setArchiveOnly(const Folder& folder, const std::string& name) noexcept
{
    // The run's first step on a file, right before its source is opened.
    try {
        faults::reachedStep(faults::Step::OpenSource);
    } catch (...) {
        // a test's hook that failed has said so itself
    }
    // Failures are ignored, as the attribute change has always been; a link is not followed.
    // Most files have the permission already: one look, and nothing opened.
    struct stat st;
    if (folder.status(name, st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR))
        return;
    const int fd = folder.openFile(name, O_RDONLY);
    if (fd < 0)
        return;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
    ::close(fd);
}

void removeFile(const std::string& path)
{
    if (const int injected = faults::removeFault(path))
        throwErrno(injected);
    const FolderName file = Folder::openParentOf(path);
    if (::unlinkat(file.folder->handle(), file.name.c_str(), 0) != 0)
        throwErrno(errno);
}

void syncFileSystem(const File& folder)
{
    if (const int injected = faults::flushFault(folder.name()))
        throwErrno(injected);
    faults::countedFileSystemSync();
    if (::syncfs(folder.handle()) != 0)
        throwErrno(errno);
}

bool syncfsReachesFiles(const File& folder)
{
    long type = 0;
    if (!faults::fileSystemTypeFault(folder.name(), type)) {
        struct statfs fs;
        if (::fstatfs(folder.handle(), &fs) != 0)
            return false;
        type = static_cast<long>(fs.f_type);
    }
    // Local file systems whose syncfs writes every dirty file of theirs to the disk and flushes
    // its cache. Not FUSE (the daemon never hears of a syncfs), nor NFS, CIFS and the like, nor
    // FAT (no cache flush without an fsync), nor what is unknown.
    switch (static_cast<unsigned long>(type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs: nothing to write back
    case 0xF2F52010: // f2fs
        return true;
    default:
        return false;
    }
}

void syncDirectory(const std::string& dir)
{
    Folder::open(dir)->sync();
}

void raiseOpenFileLimit() noexcept
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::size_t openFileLimit() noexcept
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    return limit.rlim_cur == RLIM_INFINITY ? 1'000'000 : static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace morvel
