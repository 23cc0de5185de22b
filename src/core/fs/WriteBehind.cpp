#include "core/fs/WriteBehind.h"

#include "core/fs/FileFaults.h"
#include "core/text/Error.h"

#include <cerrno>
#include <fcntl.h>

namespace morvel {
namespace {

// Not a file system or file that can write back a range: nothing to gain, nothing lost.
bool unsupported(int err)
{
    return err == ESPIPE || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

int syncRange(int fd, std::uint64_t from, std::uint64_t to, unsigned flags)
{
    int rc;
    do {
        rc = ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from), flags);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

} // namespace

void WriteBehind::wrote(std::uint64_t end)
{
    if (window_ == 0 || end - started_ < window_)
        return;
    if (const int err = syncRange(file_.handle(), started_, end, SYNC_FILE_RANGE_WRITE)) {
        if (!unsupported(err))
            throwErrno(err);
        window_ = 0;
        return;
    }
    if (waited_ < started_) {
        // The kernel hands a write-back error to one waiter only: once seen here, fdatasync
        // would report success, so it has to end the transform now.
        int err = faults::flushFault(file_.name());
        if (err == 0)
            err = syncRange(file_.handle(), waited_, started_,
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        if (err != 0)
            throwErrno(err);
        waited_ = started_;
    }
    started_ = end;
}

void WriteBehind::finish(std::uint64_t end)
{
    if (window_ == 0 || end - started_ < kWriteBehindRest)
        return;
    if (const int err = syncRange(file_.handle(), started_, end, SYNC_FILE_RANGE_WRITE); err != 0 && !unsupported(err))
        throwErrno(err);
    started_ = end;
}

} // namespace morvel
