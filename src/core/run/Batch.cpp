#include "core/run/Batch.h"

#include "core/fs/FileSystem.h"
#include "core/fs/Folder.h"

#include <cerrno>
#include <fcntl.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace morvel {
namespace {

// Every staged file holds its source and its temporary open, and a batch may be completing
// while the next is staged: four descriptors a file, and some to spare for everything else.
std::size_t filesPerBatch(std::size_t wanted)
{
    const std::size_t limit = openFileLimit();
    return std::clamp<std::size_t>(limit > 128 ? (limit - 128) / 4 : 1, 1, std::max<std::size_t>(wanted, 1));
}

} // namespace

Batch::Batch(std::size_t files, std::uint64_t bytes) noexcept
    : mostFiles_(filesPerBatch(files))
    , mostBytes_(bytes)
{
}

void Batch::add(std::size_t index, PendingFile file, bool durable)
{
    const std::uint64_t bytes = file.bytes();
    files_.push_back({index, std::move(file), durable});
    bytes_ += bytes;
}

void Batch::makeDurable(std::size_t syncfsFrom)
{
    // Larger files are found mostly on the disk already by their fdatasync, which never waits
    // for other programs' data as syncfs does.
    std::size_t small = 0;
    for (const StagedFile& s : files_)
        small += !s.durable && s.file.bytes() < kWriteBehindRest ? 1 : 0;
    if (small < syncfsFrom) {
        for (StagedFile& s : files_) {
            if (!s.durable)
                s.file.sync();
        }
        return;
    }
    // One syncfs per file system where it reaches the files; elsewhere (FUSE, network file
    // systems) each file its own fdatasync, or the sources would go with nothing on the disk.
    std::map<const Folder*, bool, ByFolderPath> dirs; // folder of temporaries: its file system takes a syncfs
    for (const StagedFile& s : files_) {
        if (!s.durable)
            dirs.emplace(s.file.destFolder().get(), false);
    }
    std::set<dev_t> done;
    for (auto& [dir, bySyncfs] : dirs) {
        File folder;
        const int fd = ::openat(dir->handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throwErrno(errno);
        folder.adopt(dir->path().empty() ? "." : dir->path(), fd);
        bySyncfs = syncfsReachesFiles(folder);
        if (bySyncfs && done.insert(statusOf(folder).st_dev).second)
            syncFileSystem(folder);
    }
    for (StagedFile& s : files_) {
        if (!s.durable && !dirs.at(s.file.destFolder().get()))
            s.file.sync();
    }
}

std::vector<StagedFile> Batch::take() noexcept
{
    bytes_ = 0;
    return std::exchange(files_, {});
}

void Batch::clear() noexcept
{
    files_.clear();
    bytes_ = 0;
}

} // namespace morvel
