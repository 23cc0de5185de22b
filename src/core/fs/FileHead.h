// The beginning of a regular file, read for a judgement of its content (the password check).
#pragma once

#include <cstddef>
#include <string>

namespace morvel {

// Reads up to `bytes` bytes from the beginning of the regular file `path`. Throws Error like the
// file layer, and Error for a file that is not a regular file (opening a FIFO would wait).
std::string readHead(const std::string& path, std::size_t bytes);

} // namespace morvel
