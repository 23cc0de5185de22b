#include "core/check/MimeDatabaseFolders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace morvel {

std::vector<std::string> mimeDatabaseFolders()
{
    std::vector<std::string> folders;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
        folders.push_back(std::string(home) + "/mime");
    else if (const char* user = std::getenv("HOME"); user && *user)
        folders.push_back(std::string(user) + "/.local/share/mime");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (const std::string_view one = list.substr(0, colon); !one.empty())
            folders.push_back(std::string(one) + "/mime");
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return folders;
}

std::string readDatabaseFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    if (in)
        out << in.rdbuf();
    return out.str();
}

} // namespace morvel
