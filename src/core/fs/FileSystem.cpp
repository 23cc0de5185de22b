#include "core/fs/FileSystem.h"

#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace morvel {
namespace {

bool lexists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void copyAcrossFileSystems(const std::string& from, const std::string& to)
{
    File source(from);
    source.resetForReading();
    struct stat st;
    if (::fstat(source.handle(), &st) != 0)
        throwErrno(errno);
    const int fd = openChecked(to, O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 07777);
    try {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            const std::size_t n = source.blockRead(buffer.data(), buffer.size());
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
        ::unlink(to.c_str());
        throw;
    }
    try {
        syncDirectory(dirName(to));
    } catch (...) {
        ::unlink(to.c_str());
        throw;
    }
}

} // namespace

void throwPathErrno(int err, const std::string& path)
{
    struct stat st;
    if (err == ENOENT && ::stat(dirName(path).c_str(), &st) != 0)
        throw IoError(3);
    throwErrno(err);
}

int openChecked(const std::string& path, int flags, unsigned mode)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throwPathErrno(errno, path);
    return fd;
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

bool fileExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void changeDir(const std::string& path)
{
    if (path.empty())
        throw IoError(3);
    if (::chdir(path.c_str()) != 0)
        throw IoError(errno == ENOENT ? 3 : ioCodeFromErrno(errno)); // a missing folder is a bad path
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

void setArchiveOnly(const std::string& path) noexcept
{
    // Failures are ignored, as the attribute change has always been; a link is not followed.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

void moveFile(const std::string& from, const std::string& to)
{
    const std::string& source = from;
    if (source.empty() || !lexists(source))
        throw IoError(2);
    if (to.empty())
        throw IoError(3);
    const std::string& target = to;
    if (lexists(target))
        throw IoError(183);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // The file system cannot rename without replacing: a hard link can't replace either.
        if (::link(source.c_str(), target.c_str()) == 0) {
            if (::unlink(source.c_str()) != 0) {
                err = errno;
                ::unlink(target.c_str());
                throwErrno(err);
            }
            return;
        }
        err = errno;
    }
    if (err != EXDEV)
        throwPathErrno(err, target);
    copyAcrossFileSystems(source, target);
    if (::unlink(source.c_str()) != 0) {
        err = errno;
        ::unlink(target.c_str());
        throwErrno(err);
    }
}

void removeFile(const std::string& path)
{
    if (const int injected = faults::removeFault(path))
        throwErrno(injected);
    if (::unlink(path.c_str()) != 0)
        throwErrno(errno);
}

void syncFileSystem(const File& folder)
{
    if (const int injected = faults::flushFault(folder.name()))
        throwErrno(injected);
    if (::syncfs(folder.handle()) != 0)
        throwErrno(errno);
}

void syncDirectory(const std::string& dir)
{
    if (const int injected = faults::flushFault(dir))
        throwErrno(injected);
    const int fd = openChecked(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL)
        throwErrno(err);
}

} // namespace morvel
