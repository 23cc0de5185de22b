// How messages name a file that is not a regular file: what it is instead, and where a link points.
#pragma once

#include "core/text/Message.h"

#include <string>

#include <sys/types.h>

namespace morvel {

class Folder;

// What a file of mode `mode` is, for a message that says it is not a regular file.
FileType fileTypeOf(mode_t mode);

// Where the symbolic link `path` points, as it is written; empty when it cannot be read.
std::string linkTarget(const std::string& path);
// Where the symbolic link `name` in the held `folder` points.
std::string linkTarget(const Folder& folder, const std::string& name);

} // namespace morvel
