// Where the system's MIME database lies: the "mime" folders under XDG_DATA_HOME and XDG_DATA_DIRS, most
// important first, the order in which shared-mime-info looks them up. Part of PasswordCheck, which
// reads the database's magic and glob files itself.
#pragma once

#include <string>
#include <vector>

namespace morvel {

std::vector<std::string> mimeDatabaseFolders();

// A file's whole contents; empty when it cannot be read (a database without the file).
std::string readDatabaseFile(const std::string& path);

} // namespace morvel
