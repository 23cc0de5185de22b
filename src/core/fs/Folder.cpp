#include "core/fs/Folder.h"

#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/text/Error.h"
#include "core/text/Names.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace morvel {
namespace {

int openRetrying(int dir, const char* name, int flags, mode_t mode) noexcept
{
    int fd;
    do {
        fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A folder opened for reading can be synced and listed; one the user may only pass through is
// held all the same (O_PATH), for the *at() calls.
int openDirectory(int dir, const char* name, int extra) noexcept
{
    const int fd = openRetrying(dir, name, O_RDONLY | O_DIRECTORY | O_NOCTTY | extra, 0);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return openRetrying(dir, name, O_PATH | O_DIRECTORY | extra, 0);
}

} // namespace

Folder::~Folder()
{
    ::close(fd_);
}

std::shared_ptr<const Folder> Folder::open(const std::string& path)
{
    // Where a folder is first opened: the one place a run resolves a path.
    const int fd = openDirectory(AT_FDCWD, path.empty() ? "." : path.c_str(), 0);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            throw Error(ErrorCode::InvalidFilename); // a missing folder is a bad path
        throwErrno(err);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throwErrno(err);
    }
    return std::shared_ptr<const Folder>(new Folder(fd, path, FileIdentity::of(st).place()));
}

std::shared_ptr<const Folder> Folder::open(const std::string& path, const FilePlace& expected)
{
    std::shared_ptr<const Folder> folder;
    try {
        folder = open(path);
    } catch (const Error&) {
        throwFolderChanged(path); // it was there when the run was planned
    }
    if (folder->place() != expected)
        throwFolderChanged(path);
    return folder;
}

FolderName Folder::openParentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {open(std::string()), path};
    return {open(slash == 0 ? std::string("/") : path.substr(0, slash + 1)), path.substr(slash + 1)};
}

std::shared_ptr<const Folder> Folder::openChild(const std::string& name) const noexcept
{
    const int fd = openDirectory(fd_, name.c_str(), O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    try {
        return std::shared_ptr<const Folder>(new Folder(fd, pathOf(name) + "/", FileIdentity::of(st).place()));
    } catch (...) {
        ::close(fd);
        errno = ENOMEM;
        return nullptr;
    }
}

std::string Folder::pathOf(std::string_view name) const
{
    std::string path = path_;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

int Folder::openFile(const std::string& name, int flags, mode_t mode) const noexcept
{
    return openRetrying(fd_, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode);
}

int Folder::status(const std::string& name, struct stat& st) const noexcept
{
    return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int Folder::remove(const std::string& name) const noexcept
{
    try {
        faults::reachedStep(faults::Step::DeleteSource);
        if (const int injected = faults::removeFault(pathOf(name)))
            return injected;
    } catch (...) {
        return ENOMEM;
    }
    return ::unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : errno;
}

void Folder::sync() const
{
    if (const int injected = faults::flushFault(path_.empty() ? "." : path_))
        throwErrno(injected);
    // A folder held only to pass through (O_PATH) cannot be synced itself: open it for that.
    int fd = openRetrying(fd_, ".", O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0)
        throwErrno(errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL)
        throwErrno(err);
}

namespace {

// `name` with the case of its letters A to Z turned; empty when it has none.
std::string caseTurned(const std::string& name)
{
    std::string turned = name;
    bool letters = false;
    for (char& c : turned) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            c = static_cast<char>(c ^ 0x20);
            letters = true;
        }
    }
    return letters ? turned : std::string();
}

// Whether the held folder `fd` lists `name` itself.
bool lists(int fd, const std::string& name)
{
    const int dirFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return true; // no telling: taken as listed
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return true;
    }
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        if (name == e->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

bool Folder::foldsCase(const std::string& present) const noexcept
{
    long type = 0;
    try {
        if (!faults::fileSystemTypeFault(path_, type)) {
            struct statfs fs;
            if (::fstatfs(fd_, &fs) != 0)
                return false;
            type = static_cast<long>(fs.f_type);
        }
    } catch (...) {
        return false;
    }
    switch (static_cast<unsigned long>(type)) {
    case 0x4d44:     // FAT (vfat, msdos)
    case 0x2011BAB0: // exFAT
        return true;
    case 0x65735546: // FUSE: the server alone knows; asked with a name it has
        try {
            const std::string turned = caseTurned(present);
            struct stat st;
            return !turned.empty() && status(turned, st) == 0 && !lists(fd_, turned);
        } catch (...) {
            return false;
        }
    default:
        break;
    }
    // ext4 and f2fs fold case in folders that carry the attribute; a folder held only to pass
    // through cannot be asked, and is taken as exact.
    int flags = 0;
    return ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
}

void throwFolderChanged(const std::string& path)
{
    const std::string shown = path.empty() ? "." : path;
    throw Error(Message(MessageId::FolderChanged, {shown}));
}

} // namespace morvel
