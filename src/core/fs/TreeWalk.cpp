#include "core/fs/TreeWalk.h"

#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel {
namespace {

struct Entry {
    std::string name;
    mode_t type; // S_IFMT bits, as lstat gives them
};

mode_t typeOf(const dirent& e, int dirFd)
{
    switch (e.d_type) {
    case DT_REG:
        return S_IFREG;
    case DT_DIR:
        return S_IFDIR;
    case DT_LNK:
        return S_IFLNK;
    case DT_FIFO:
        return S_IFIFO;
    case DT_SOCK:
        return S_IFSOCK;
    case DT_CHR:
        return S_IFCHR;
    case DT_BLK:
        return S_IFBLK;
    default: {
        // Some file systems do not say; ask without following a link.
        struct stat st;
        if (::fstatat(dirFd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            throwErrno(errno);
        return st.st_mode & S_IFMT;
    }
    }
}

// The folder's entries sorted by name, or nothing when the folder below the walk's top has
// turned into a symbolic link since it was listed (O_NOFOLLOW refuses it). The top is opened
// as named.
std::optional<std::vector<Entry>> readFolder(const std::string& path, bool top)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC | (top ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && !top && errno == ELOOP)
        return std::nullopt;
    if (fd < 0)
        throwPathErrno(errno, path);
    std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(fd), &::closedir);
    if (!d) {
        const int err = errno;
        ::close(fd);
        throwErrno(err);
    }
    std::vector<Entry> entries;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d.get());
        if (!e) {
            if (errno != 0)
                throwErrno(errno);
            break;
        }
        const std::string_view name = e->d_name;
        if (name != "." && name != "..")
            entries.push_back({std::string(name), typeOf(*e, ::dirfd(d.get()))});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

void walk(const std::string& dir, bool top, const std::function<bool(std::string_view)>& take,
          const std::function<void(const std::string&)>& found, std::vector<PassedOver>& passedOver)
{
    std::optional<std::vector<Entry>> entries;
    try {
        entries = readFolder(dir, top);
    } catch (const Error& e) {
        throw UnreadableFolder(dir, e);
    }
    if (!entries) {
        passedOver.push_back({dir, S_IFLNK});
        return;
    }
    for (Entry& entry : *entries) {
        if (entry.type == S_IFDIR) {
            walk(joinPath(dir, entry.name), false, take, found, passedOver);
        } else if (take(entry.name)) {
            std::string path = joinPath(dir, entry.name);
            if (entry.type == S_IFREG)
                found(path);
            else
                passedOver.push_back({std::move(path), entry.type});
        }
    }
}

} // namespace

void collectRegularFiles(const std::string& dir, const std::function<bool(std::string_view name)>& take,
                         const std::function<void(const std::string& path)>& found, std::vector<PassedOver>& passedOver)
{
    walk(dir, true, take, found, passedOver);
}

} // namespace morvel
