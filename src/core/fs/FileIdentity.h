// What makes a file the one a run planned and read: where it lives (device and inode) and
// what it held (size and modification time). The one place that tells two files apart.
#pragma once

#include <sys/stat.h>

#include <utility>

namespace morvel {

// Where a file lives, whatever names it: a key for maps of files.
using FilePlace = std::pair<dev_t, ino_t>;

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity of(const struct stat& st) noexcept { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }
    FilePlace place() const noexcept { return {device, inode}; }
    bool sameFile(const FileIdentity& other) const noexcept { return place() == other.place(); }
    // The same file, and nothing written to it since.
    bool unchanged(const FileIdentity& other) const noexcept
    {
        return sameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

} // namespace morvel
