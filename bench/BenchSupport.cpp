/*
 * Wraps the system calls the benchmark rests on: making and copying files, reading page cache and
 * file system facts, and running programs for their exit status or peak memory. Failures mostly
 * end in die(), which exits the process, so callers get back a finished result and test no errors.
 * The pure queries are milder and return a fallback such as 0, "?" or "." instead. Each function
 * opens and releases what it needs, and no state is shared between calls.
 */
#include "BenchSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <memory>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace morvel::bench {
namespace {

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

// The size must be a multiple of 4096, as aligned_alloc asks for a multiple of the alignment;
// callers pass whole blocks such as 32 KiB or 1 MiB.
std::unique_ptr<char, FreeDeleter> alignedBuffer(std::size_t size)
{
    std::unique_ptr<char, FreeDeleter> buffer(static_cast<char*>(std::aligned_alloc(4096, size)));
    if (!buffer)
        die("out of memory");
    return buffer;
}

// The mode counts only when flags hold O_CREAT. O_CLOEXEC keeps the descriptor out of the programs
// started later.
int openOrDie(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        die("open " + path + ": " + std::strerror(errno));
    return fd;
}

// write() may take only part of the data, so the loop moves on by what was accepted until nothing
// is left.
void writeAll(int fd, const char* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (w <= 0)
            die(std::string("write: ") + std::strerror(errno));
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

} // namespace

// std::exit does not unwind the stack, so destructors of the callers' locals do not run; whatever
// must be removed has to go before this call.
void die(const std::string& what)
{
    std::fprintf(stderr, "morvel_bench: %s\n", what.c_str());
    std::exit(1);
}

double timed(const std::function<void()>& work)
{
    // The steady clock is not moved by adjustments of the system time, which would distort a long
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ProcessResult runProcess(const std::vector<std::string>& argv)
{
    // The pointers borrow from argv's strings, which outlive the call; the null entry added below
    // marks the end of the list.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    // posix_spawnp returns the error number itself, so the message uses rc and not errno.
    const int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0)
        die("cannot start " + argv[0] + ": " + std::strerror(rc));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            die(std::string("waitpid: ") + std::strerror(errno));
    }
    ProcessResult result;
    // A program that exits with 3 gives 3; one killed by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// The child asks to be traced and stops itself. The first waitpid sees that stop, the options are
// set while it holds, and only then does the child go on to exec, so even a very short program
// cannot exit unseen. A failed exec shows up as status 127.
ProcessResult peakMemory(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        die(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // Stopped until the parent has asked to see the exit, then the program itself.
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ProcessResult result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // TRACEEXIT gives the stop at which memory is read, TRACEEXEC makes the exec a recognisable
    // event instead of a plain SIGTRAP, and EXITKILL ends the child if the benchmark dies first.
    const long options = PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(options)) != 0)
        die(std::string("ptrace: ") + std::strerror(errno));
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (;;) {
        if (::waitpid(pid, &status, 0) < 0) {
            if (errno == EINTR)
                continue;
            die(std::string("waitpid: ") + std::strerror(errno));
        }
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        // Zero resumes the child without delivering a signal, which is right for both event stops.
        long signal = 0;
        // An event stop carries SIGTRAP in the low byte and the event number above it: with 5 and
        // 6, the exit event is 0x605.
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            // Stopped on its way out with its memory still mapped.
            std::ifstream in("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(in, line);) {
                // The label is six characters long; atol skips the blanks after it and stops at
                // the unit, leaving the KiB figure.
                if (line.rfind("VmHWM:", 0) == 0)
                    result.peakRssKiB = std::atol(line.c_str() + 6);
            }
        } else if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
            // Any other stop is a signal on its way to the child; it is passed on, so that the
            // program reacts as it would untraced.
            signal = WSTOPSIG(status);
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void writeRandomFile(const std::string& path, std::uint64_t bytes, std::uint64_t seed, bool durable)
{
    constexpr std::size_t kChunk = 1 << 20;
    auto buffer = alignedBuffer(kChunk);
    // This generator would stay at zero forever once its state is zero; adding 1 makes seed 0
    // start from 1.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    const int fd = openOrDie(path, O_WRONLY | O_CREAT | O_TRUNC);
    while (bytes > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kChunk));
        // The last word may run past n: for n = 100, 13 words fill 104 bytes and only 100 are
        // written.
        for (std::size_t i = 0; i < n; i += 8) { // n <= kChunk, a multiple of 8
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(buffer.get() + i, &state, 8);
        }
        writeAll(fd, buffer.get(), n);
        bytes -= n;
    }
    // The flush is inside the function, so a caller timing it also pays for reaching the disk.
    if (durable && ::fdatasync(fd) != 0)
        die(std::string("fdatasync: ") + std::strerror(errno));
    ::close(fd);
}

void copyPlain(const std::string& from, const std::string& to, std::size_t block, bool durable)
{
    auto buffer = alignedBuffer(block);
    const int in = openOrDie(from, O_RDONLY);
    const int out = openOrDie(to, O_WRONLY | O_CREAT | O_TRUNC);
    for (;;) {
        // A short read is no end of file; just the n bytes received are written, and only 0 ends
        // the loop.
        const ssize_t n = ::read(in, buffer.get(), block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            die(std::string("read: ") + std::strerror(errno));
        if (n == 0)
            break;
        writeAll(out, buffer.get(), static_cast<std::size_t>(n));
    }
    if (durable && ::fdatasync(out) != 0)
        die(std::string("fdatasync: ") + std::strerror(errno));
    ::close(in);
    ::close(out);
}

void readWhole(const std::string& path)
{
    constexpr std::size_t kChunk = 1 << 20;
    auto buffer = alignedBuffer(kChunk);
    const int fd = openOrDie(path, O_RDONLY);
    // The bytes are dropped; reading them is what fills the page cache.
    while (::read(fd, buffer.get(), kChunk) > 0) {
    }
    ::close(fd);
}

// The file is mapped but its pages are never touched, since that would load them and change the
// answer. An empty file, or a failing fstat, mmap or mincore, gives 0.
double cachedShare(const std::string& path)
{
    const int fd = openOrDie(path, O_RDONLY);
    struct stat st;
    double share = 0;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            // One byte per page, rounded up: with 4096-byte pages, 4097 bytes need two entries.
            std::vector<unsigned char> pages((size + page - 1) / page);
            if (::mincore(map, size, pages.data()) == 0) {
                std::size_t in = 0;
                // Only the lowest bit says whether the page is resident; the others carry no
                // promised meaning.
                for (unsigned char p : pages)
                    in += p & 1;
                share = static_cast<double>(in) / static_cast<double>(pages.size());
            }
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return share;
}

void fdatasyncPath(const std::string& path)
{
    const int fd = openOrDie(path, O_RDONLY);
    if (::fdatasync(fd) != 0)
        die(std::string("fdatasync: ") + std::strerror(errno));
    ::close(fd);
}

void removePath(const std::string& path)
{
    std::error_code ec;
    // The error_code form reports failure through die() instead of an exception.
    std::filesystem::remove_all(path, ec);
    if (ec)
        die("remove " + path + ": " + ec.message());
}

void makeDir(const std::string& path)
{
    // An existing directory is accepted, but parents are not created.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        die("mkdir " + path + ": " + std::strerror(errno));
}

std::uint64_t freeBytes(const std::string& path)
{
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0)
        return 0;
    // Widened before multiplying, so the product is computed in 64 bits. The 0 returned on failure
    // makes the space check in main stop the run.
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::string fileSystemType(const std::string& path)
{
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0)
        return "?";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case TMPFS_MAGIC:
        return "tmpfs";
    case RAMFS_MAGIC:
        return "ramfs";
    case EXT4_SUPER_MAGIC:
        return "ext4"; // ext2 and ext3 share the number
    case XFS_SUPER_MAGIC:
        return "xfs";
    case BTRFS_SUPER_MAGIC:
        return "btrfs";
    case OVERLAYFS_SUPER_MAGIC:
        return "overlay";
    default: {
        // An unlisted type is shown by its number in hexadecimal.
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(fs.f_type));
        return text;
    }
    }
}

bool isMemoryFileSystem(const std::string& path)
{
    // A failed lookup gives "?" and so counts as not in memory.
    const std::string type = fileSystemType(path);
    return type == "tmpfs" || type == "ramfs";
}

std::string programDir()
{
    std::error_code ec;
    // The link names the running executable whatever the working directory or argv[0]; if it
    // cannot be read, the current directory stands in.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string formatSize(std::uint64_t bytes)
{
    const char* const units[] = {"bytes", "KiB", "MiB", "GiB"};
    int unit = 0;
    // Divides only while nothing is lost: 10485760 becomes 10240, then 10, giving "10 MiB", while
    // 1536 stays "1536 bytes".
    while (unit < 3 && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + " " + units[unit];
}

} // namespace morvel::bench
