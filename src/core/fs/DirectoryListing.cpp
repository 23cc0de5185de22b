#include "core/fs/DirectoryListing.h"

#include "core/fs/Paths.h"
#include "core/text/Error.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace morvel {

std::vector<std::string> directoryEntries(const std::string& dir)
{
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), &::closedir);
    if (!d)
        throwErrno(errno);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d.get())) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> listFiles(const std::string& dir)
{
    std::vector<std::string> names = directoryEntries(dir);
    std::erase_if(names, [&dir](const std::string& name) {
        struct stat st;
        const std::string path = joinPath(dir, name);
        return ::stat(path.c_str(), &st) == 0 ? S_ISDIR(st.st_mode) : ::lstat(path.c_str(), &st) != 0;
    });
    return names;
}

} // namespace morvel
