/*
 * Binds a file name to at most one descriptor and turns failing system calls into thrown errors.
 * Opening by name goes through openWith, which looks the name up in its parent folder, while adopt
 * takes a descriptor opened elsewhere. Block transfers, sync and close need an open descriptor;
 * remove and rename need a closed one. A negative fd_ is what marks the variable as closed.
 */
#include "core/fs/File.h"

#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Folder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel {
namespace {

// Refuses to write a file that has none of its write bits set, as Windows refuses a
// read-only file; root included.
void refuseReadOnly(const FolderName& file)
{
    struct stat st;
    // A failed lookup passes, so create can make a file that does not exist yet. Mode 0444 & 0222
    // gives 0 and is refused; 0644 leaves 0200 and passes.
    if (::fstatat(file.folder->handle(), file.name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & 0222) == 0)
        throw Error(ErrorCode::AccessDenied);
}

// The file bound to a variable, its folder opened once for all the steps of one call.
FolderName resolve(const std::string& path)
{
    if (path.empty())
        throw Error(ErrorCode::FileNotFound);
    return Folder::openParentOf(path);
}

} // namespace

File::~File()
{
    closeQuietly();
}

void File::openWith(int flags)
{
    // The old descriptor goes first, so a failed reopen leaves the variable closed.
    if (isOpen())
        closeQuietly();
    const FolderName file = resolve(name_);
    // Emptying must be refused before the open truncates; a plain open is checked after it.
    if (flags & O_TRUNC)
        refuseReadOnly(file);
    fd_ = openIn(*file.folder, file.name, flags, 0666);
    struct stat st;
    // Asking the open descriptor checks the very file that was opened. Root needs this, since its
    // open succeeds on mode 0444 too.
    if ((flags & (O_RDWR | O_WRONLY)) && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        closeQuietly();
        throw Error(ErrorCode::AccessDenied);
    }
}

void File::openForReadingAndWriting()
{
    openWith(O_RDWR);
}

void File::openForReading()
{
    openWith(O_RDONLY);
}

void File::create()
{
    openWith(O_RDWR | O_CREAT | O_TRUNC);
}

void File::adopt(std::string name, int fd)
{
    // From here on this object owns fd and closes it.
    closeQuietly();
    name_ = std::move(name);
    fd_ = fd;
}

std::size_t File::readBlock(void* buffer, std::size_t n)
{
    if (!isOpen())
        throw Error(ErrorCode::FileNotOpen);
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    // One read may return less than asked, so only 0 ends the loop early: with n = 100, reads of
    // 60 and 40 return 100, while 60 and then 0 return 60.
    while (done < n) {
        const ssize_t r = ::read(fd_, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throwErrno(errno);
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

std::size_t File::writeBlock(const void* buffer, std::size_t n)
{
    if (!isOpen())
        throw Error(ErrorCode::FileNotOpen);
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        std::size_t chunk = n - done;
        // A nonzero result is handled like an errno from write: thrown if nothing was written yet,
        // otherwise a short count.
        if (const int injected = faults::clipWrite(chunk)) {
            if (done > 0)
                break;
            throwErrno(injected);
        }
        const ssize_t w = ::write(fd_, p + done, chunk);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0) {
            if (done > 0)
                break; // report the short count; the next write raises the error
            throwErrno(errno);
        }
        if (w == 0)
            break;
        faults::wrote(static_cast<std::size_t>(w));
        done += static_cast<std::size_t>(w);
    }
    return done;
}

void File::sync()
{
    if (!isOpen())
        throw Error(ErrorCode::FileNotOpen);
    if (const int injected = faults::flushFault(name_))
        throwErrno(injected);
    faults::countedFileSync();
    if (::fdatasync(fd_) != 0)
        throwErrno(errno);
}

void File::close()
{
    if (!isOpen())
        throw Error(ErrorCode::FileNotOpen);
    const int fd = fd_;
    // Cleared before the call, so that a throw cannot lead the destructor to close the same number
    // twice.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throwErrno(errno);
}

void File::closeQuietly() noexcept
{
    if (isOpen()) {
        ::close(fd_);
        fd_ = -1;
    }
}

void File::remove()
{
    if (isOpen())
        throw Error(ErrorCode::FileStillOpen);
    const FolderName file = resolve(name_);
    struct stat st;
    // Folders are turned away here, giving AccessDenied instead of whatever errno unlinkat would
    // set.
    if (file.folder->status(file.name, st) == 0 && S_ISDIR(st.st_mode))
        throw Error(ErrorCode::AccessDenied);
    if (::unlinkat(file.folder->handle(), file.name.c_str(), 0) != 0)
        throwErrno(errno);
}

void File::rename(const std::string& newName)
{
    if (isOpen())
        throw Error(ErrorCode::FileStillOpen);
    moveFile(name_, newName);
}

} // namespace morvel
