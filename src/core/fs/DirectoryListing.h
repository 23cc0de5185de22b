// Reading a directory's names: the one place that walks a directory.
#pragma once

#include <string>
#include <vector>

namespace morvel {

// Every name in `dir` except "." and "..", in the order the system gives. Throws Error
// when the directory cannot be read.
std::vector<std::string> directoryEntries(const std::string& dir);

// The names in `dir` that are not folders (a link to a folder counts as a folder).
std::vector<std::string> listFiles(const std::string& dir);

} // namespace morvel
