// Reading a directory's names: the one place that walks a directory.
#pragma once

#include "core/text/NameList.h"

#include <string>
#include <vector>

namespace morvel {

// Every name in `dir` except "." and "..", in the order the system gives. Throws Error
// when the directory cannot be read.
std::vector<std::string> directoryEntries(const std::string& dir);

// The names in `dir` that are not folders (a link to a folder counts as a folder), in the order the system
// gives, packed: a folder of a million files costs its names' bytes.
NameList listFileNames(const std::string& dir);
std::vector<std::string> listFiles(const std::string& dir);
// The same for the window's list of a folder: the temporaries a killed run left there are cleaned
// up first where that is safe (removeAbandonedTemporaries), so the list shows what remains.
NameList listFileNamesCleaned(const std::string& dir);

} // namespace morvel
