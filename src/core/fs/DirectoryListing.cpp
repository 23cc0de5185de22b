#include "core/fs/DirectoryListing.h"

#include "core/fs/Folder.h"
#include "core/fs/TempFile.h"
#include "core/text/Error.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace morvel {
namespace {

using Directory = std::unique_ptr<DIR, int (*)(DIR*)>;

Directory openDirectory(const Folder& folder)
{
    const int fd = ::openat(folder.handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    Directory d(::fdopendir(fd), &::closedir);
    if (!d) {
        const int err = errno;
        ::close(fd);
        throwErrno(err);
    }
    return d;
}

Directory openDirectory(const std::string& dir)
{
    return openDirectory(*Folder::open(dir));
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Whether the entry names a folder, or a link to one. The entry's type comes with its name on most file
// systems; only links and file systems that do not say need a look at the file (a million look-ups took
// four seconds of a listing's five).
bool isFolder(int dirFd, const dirent& e)
{
    if (e.d_type != DT_UNKNOWN && e.d_type != DT_LNK)
        return e.d_type == DT_DIR;
    struct stat st;
    if (::fstatat(dirFd, e.d_name, &st, 0) == 0)
        return S_ISDIR(st.st_mode);
    // A dangling link is listed; a name that vanished meanwhile is not.
    return ::fstatat(dirFd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0;
}

NameList listFileNames(const Folder& folder, bool* sawTemporaries)
{
    const Directory d = openDirectory(folder);
    const int fd = ::dirfd(d.get());
    NameList names;
    while (const dirent* e = ::readdir(d.get())) {
        if (isDotOrDotDot(e->d_name) || isFolder(fd, *e))
            continue;
        names.push_back(e->d_name);
        if (sawTemporaries && e->d_name[0] == '.' && isTemporaryName(e->d_name))
            *sawTemporaries = true;
    }
    return names;
}

} // namespace

std::vector<std::string> directoryEntries(const std::string& dir)
{
    const Directory d = openDirectory(dir);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d.get())) {
        if (!isDotOrDotDot(e->d_name))
            names.emplace_back(e->d_name);
    }
    return names;
}

NameList listFileNames(const std::string& dir)
{
    return listFileNames(*Folder::open(dir), nullptr);
}

NameList listFileNamesCleaned(const std::string& dir)
{
    const std::shared_ptr<const Folder> folder = Folder::open(dir);
    bool sawTemporaries = false;
    NameList names = listFileNames(*folder, &sawTemporaries);
    // Rare: only then is the folder read a second time, after the clean-up.
    if (sawTemporaries && removeAbandonedTemporaries(*folder).changed)
        names = listFileNames(*folder, nullptr);
    return names;
}

std::vector<std::string> listFiles(const std::string& dir)
{
    return listFileNames(dir).toStrings();
}

} // namespace morvel
