#include "core/fs/TreeWalk.h"

#include "core/fs/FileSystem.h"
#include "core/fs/Folder.h"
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

// The entries of the held folder, sorted by name.
std::vector<Entry> readFolder(const Folder& folder)
{
    const int fd = ::openat(folder.handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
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

// Walks the held folder. Each subfolder is opened from it, by its name and never through a
// link, so a folder swapped for a link after it was listed leads nowhere: it is passed over.
void walk(const Folder& folder, const std::function<bool(std::string_view)>& take,
          const std::function<void(const std::string&, const FilePlace&)>& found, std::vector<PassedOver>& passedOver)
{
    std::vector<Entry> entries;
    try {
        entries = readFolder(folder);
    } catch (const Error& e) {
        throw UnreadableFolder(folder.path(), e);
    }
    for (Entry& entry : entries) {
        if (entry.type == S_IFDIR) {
            const std::shared_ptr<const Folder> sub = folder.openChild(entry.name);
            if (sub) {
                walk(*sub, take, found, passedOver);
                continue;
            }
            const int err = errno;
            std::string path = folder.pathOf(entry.name);
            if (err == ELOOP || err == ENOTDIR) {
                passedOver.push_back({std::move(path), S_IFLNK}); // turned into a link since it was listed
                continue;
            }
            try {
                throwErrno(err);
            } catch (const Error& e) {
                throw UnreadableFolder(std::move(path), e);
            }
        } else if (take(entry.name)) {
            std::string path = folder.pathOf(entry.name);
            if (entry.type == S_IFREG)
                found(path, folder.place());
            else
                passedOver.push_back({std::move(path), entry.type});
        }
    }
}

} // namespace

void collectRegularFiles(const std::string& dir, const std::function<bool(std::string_view name)>& take,
                         const std::function<void(const std::string& path, const FilePlace& folder)>& found,
                         std::vector<PassedOver>& passedOver)
{
    // The top is opened as named ("link/" enters the folder the link points to).
    std::shared_ptr<const Folder> top;
    try {
        top = Folder::open(dir);
    } catch (const Error& e) {
        throw UnreadableFolder(dir, e);
    }
    walk(*top, take, found, passedOver);
}

} // namespace morvel
