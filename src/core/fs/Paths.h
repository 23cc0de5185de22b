// Path strings: the folder and the last name of a path, and joining them. Names are byte strings.
#pragma once

#include <string>

namespace morvel {

// The directory part of a path ("." for a bare name) and the last component.
std::string dirName(const std::string& path);
std::string baseName(const std::string& path);
// Joins a directory and a name with one "/", none doubled at the root.
std::string joinPath(const std::string& dir, const std::string& name);

} // namespace morvel
