// Sizes and durations as the window and the terminal show them, the Polish way.
#pragma once

#include <cstdint>
#include <string>

namespace morvel {

// "512 B", "1,5 KiB", "6,0 MiB": binary units, one decimal with a decimal comma.
std::string formatBytes(std::uint64_t bytes);
// "0:05", "12:30", "1:02:03", rounded to whole seconds; negative counts as 0.
std::string formatDuration(double seconds);

} // namespace morvel
