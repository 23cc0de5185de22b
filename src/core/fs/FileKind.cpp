/*
 * Turns a file mode into the kind a message names, and reads where a symbolic link points, giving
 * an empty string when that fails.
 */
#include "core/fs/FileKind.h"

#include "core/fs/Folder.h"
#include "core/text/Error.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvel {

FileType fileTypeOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileType::Folder;
    if (S_ISFIFO(mode))
        return FileType::Fifo;
    if (S_ISSOCK(mode))
        return FileType::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileType::Device;
    if (S_ISLNK(mode))
        return FileType::SymbolicLink;
    // A regular file's mode ends here too, so callers test S_ISREG first, as readHead does.
    return FileType::Special;
}

std::string linkTarget(const Folder& folder, const std::string& name)
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlinkat(folder.handle(), name.c_str(), buffer.data(), buffer.size());
    // readlinkat writes no terminating zero, so the length comes from its result.
    return n < 0 ? std::string() : std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string linkTarget(const std::string& path)
{
    try {
        const FolderName link = Folder::openParentOf(path);
        return linkTarget(*link.folder, link.name);
    } catch (const Error&) {
        return std::string();
    }
}

} // namespace morvel
