// Finding the regular files in a folder and its subfolders, without ever following a
// symbolic link.
#pragma once

#include "core/fs/FileIdentity.h"
#include "core/text/Error.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace morvel {

// An entry a walk passes over: a symbolic link (never followed, wherever it points), a
// FIFO, a socket or a device.
struct PassedOver {
    std::string path;
    mode_t type; // S_IFLNK, S_IFIFO, S_IFSOCK, S_IFCHR or S_IFBLK
};

// A folder a walk cannot read; what() is the I/O error's text.
class UnreadableFolder : public Error {
public:
    UnreadableFolder(std::string path, const Error& cause)
        : Error(cause)
        , path_(std::move(path))
    {
    }
    const std::string& path() const noexcept { return path_; }

private:
    std::string path_;
};

// Hands `found` every regular file under the folder `dir` whose name `take` accepts, depth
// first, the entries of each folder in byte order of their names; the paths begin with `dir`, and each comes with
// the identity of the folder the walk held when it found it. Every subfolder is entered, whatever its name, unless it
// is a symbolic link (one swapped for a link after it was listed included). Accepted names of entries that are neither
// regular files nor folders go to `passedOver`. `dir` itself is opened as named (so "link/" enters the folder a link
// points to). Throws UnreadableFolder.
void collectRegularFiles(const std::string& dir, const std::function<bool(std::string_view name)>& take,
                         const std::function<void(const std::string& path, const FilePlace& folder)>& found,
                         std::vector<PassedOver>& passedOver);

} // namespace morvel
