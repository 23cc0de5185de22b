#include "core/fs/FileKind.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace morvel {

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "katalogiem";
    if (S_ISFIFO(mode))
        return "potokiem (FIFO)";
    if (S_ISSOCK(mode))
        return "gniazdem";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "urządzeniem";
    return "plikiem specjalnym";
}

std::string linkTarget(const std::string& path)
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    return n < 0 ? std::string() : std::string(buffer.data(), static_cast<std::size_t>(n));
}

} // namespace morvel
