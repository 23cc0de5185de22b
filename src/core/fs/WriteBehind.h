// Keeps the disk writing a file while the file is still being written, so that making it
// durable at the end waits for little more than the last window.
#pragma once

#include "core/fs/File.h"

#include <cstdint>

namespace morvel {

// Bytes of a file written back together (measured by the benchmark: smaller windows keep the
// disk idle between requests, larger ones leave more to wait for at the end).
inline constexpr std::uint64_t kWriteBehindWindow = 8ull << 20;
// The least rest that WriteBehind::finish starts on its own.
inline constexpr std::uint64_t kWriteBehindRest = 1ull << 20;

// After every window of written bytes, starts the disk's write-back of that window and waits
// for the window before it, so at most two windows of the file are dirty or in flight whatever
// its size. It writes no metadata and flushes no disk cache: durability still takes fdatasync
// or syncfs. A file system without ranged write-back simply gets none.
class WriteBehind {
public:
    // `file` is open for writing and outlives this; `window` 0 switches it off.
    WriteBehind(const File& file, std::uint64_t window) noexcept
        : file_(file)
        , window_(window)
    {
    }

    // The file now holds `end` bytes. May wait for the disk; throws Error when the disk
    // reports a failure, which a later fdatasync would no longer report.
    void wrote(std::uint64_t end);
    // The file is complete at `end` bytes and will be made durable later, with others: starts
    // the write-back of the rest without waiting, unless the rest is small (many small files
    // are written back best together, by syncfs).
    void finish(std::uint64_t end);

private:
    const File& file_;
    std::uint64_t window_;
    std::uint64_t started_ = 0; // write-back started for the bytes before this
    std::uint64_t waited_ = 0;  // written back up to here
};

} // namespace morvel
