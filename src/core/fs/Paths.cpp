/*
 * Cuts and joins paths as plain text, without asking the disk: "/b" gives "/" and "b", while "a/"
 * gives "a" and an empty name.
 */
#include "core/fs/Paths.h"

namespace morvel {

std::string dirName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& dir, const std::string& name)
{
    // No slash is added here, or a relative name would become an absolute one.
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

} // namespace morvel
