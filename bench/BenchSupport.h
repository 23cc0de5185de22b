// Helpers of the benchmark: timing, child processes with their peak memory, test files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvel::bench {

// Wall-clock seconds that `work` takes.
double timed(const std::function<void()>& work);

struct ProcessResult {
    int status = -1;     // exit code; 128 + signal when killed
    long peakRssKiB = 0; // measured only by peakMemory
};

// Runs a program (searched in PATH) and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv);

// Runs a program and reads its peak resident memory (VmHWM) at its exit. Not getrusage: a
// child's ru_maxrss starts from the parent's peak, which would hide a smaller child.
ProcessResult peakMemory(const std::vector<std::string>& argv);

// Writes `bytes` pseudo-random bytes (different per seed); `durable` adds fdatasync.
void writeRandomFile(const std::string& path, std::uint64_t bytes, std::uint64_t seed, bool durable = true);

// The plain loop: read and write in blocks of `block` bytes, nothing else; `durable` adds fdatasync.
void copyPlain(const std::string& from, const std::string& to, std::size_t block, bool durable);

// Reads a file once, so that it is in the page cache.
void readWhole(const std::string& path);
// The share of a file's pages in the page cache (0 to 1; mincore).
double cachedShare(const std::string& path);

void fdatasyncPath(const std::string& path);
void removePath(const std::string& path); // a file or a whole tree; missing is fine
void makeDir(const std::string& path);
// Free bytes for an unprivileged user on the file system of `path`.
std::uint64_t freeBytes(const std::string& path);

// The file system's type name ("ext4", "tmpfs", ...) and whether it keeps data in memory only.
std::string fileSystemType(const std::string& path);
bool isMemoryFileSystem(const std::string& path);

// The directory of the running program.
std::string programDir();

// The system's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string loadAverage();

// "256 KiB", "10 MiB", "1 GiB": a whole number of the largest unit that divides the size.
std::string formatSize(std::uint64_t bytes);

// Fails loudly: the benchmark has no error recovery.
[[noreturn]] void die(const std::string& what);

} // namespace morvel::bench
