/*
 * Reads, writes and inspects files through standard streams and POSIX calls, and turns failures
 * into strings and numbers a test can compare. Test data and expected transforms are built in
 * memory by randomBytes and xored.
 */
#include "support/TestFiles.h"

#include "core/text/Error.h"
#include "gui/CoreTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel::test {

// dir_ is declared before path_, so the folder already exists when its path is copied.
TempDir::TempDir()
    : path_(dir_.path().toStdString())
{
    EXPECT_TRUE(dir_.isValid());
}

std::string TempDir::operator/(const std::string& name) const
{
    return path_ + "/" + name;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed ASSERT leaves just this function; the calling test goes on.
    ASSERT_TRUE(out.good()) << path;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just like an empty one.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string xored(std::string bytes, const std::string& password)
{
    // The password must not be empty, as its length is a divisor. With "abc", bytes 0 to 7 meet a,
    // b, c, a, a, b, c, a; from "abcdef" just the first four are used.
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(bytes[k] ^ password[(k % 4) % password.size()]);
    return bytes;
}

std::string errorText(const std::optional<RunFailure>& failure)
{
    return failure ? errorWords(*failure) : std::string();
}

int ioCodeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        // Exceptions of other types pass through to the caller.
        return e.code() ? codeNumber(e.code()) : -1;
    }
    return 0;
}

int codeNumber(std::optional<ErrorCode> code)
{
    return code ? static_cast<int>(*code) : 0;
}

void makeReadOnly(const std::string& path)
{
    ::chmod(path.c_str(), 0444);
}

unsigned modeOf(const std::string& path)
{
    // Zeroed first, so a failed stat yields mode 0.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::vector<std::string> openFilesIn(const std::string& dir)
{
    std::vector<std::string> found;
    for (const std::string& fd : listDir("/proc/self/fd")) {
        char target[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target);
        // readlink adds no terminating zero, hence the explicit length. The slash after dir keeps
        // "/tmp/ab" from matching "/tmp/a". The descriptor listDir itself used is closed by now,
        // so its link normally cannot be read and is skipped.
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind(dir + "/", 0) == 0)
            found.emplace_back(target, static_cast<std::size_t>(n));
    }
    return found;
}

} // namespace morvel::test
