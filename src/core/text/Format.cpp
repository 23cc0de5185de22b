/*
 * Turns byte counts and seconds into short display text, each function working from its argument
 * alone through a 32-byte stack buffer that bounds what snprintf writes.
 */
#include "core/text/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace morvel {

std::string formatBytes(std::uint64_t bytes)
{
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stops at the last unit, so bigger sizes only grow the number: 1536 becomes "1,5 KiB", while
    // 2048 TiB stays "2048,0 TiB".
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
        return text;
    }
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    std::string out = text;
    std::replace(out.begin(), out.end(), '.', ','); // the C locale's point, always
    return out;
}

std::string formatDuration(double seconds)
{
    // Rounding comes before the split into fields, so 59.6 gives "1:00" and not "0:60".
    const auto s = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

} // namespace morvel
