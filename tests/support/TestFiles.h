// Test helpers: a temporary folder and whole-file reads and writes.
#pragma once

#include "core/run/RunFailure.h"

#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvel::test {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const;

private:
    QTemporaryDir dir_;
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> listDir(const std::string& dir);
// Deterministic pseudo-random bytes.
std::string randomBytes(std::size_t n, unsigned seed = 1);
void makeReadOnly(const std::string& path);
// The transform's rule in its plainest form: byte k XOR password byte ((k mod 4) mod L) + 1.
std::string xored(std::string bytes, const std::string& password);
// The text of a run's failure as the window says it, empty when there is none.
std::string errorText(const std::optional<RunFailure>& failure);
// The number of the code that `f` throws, 0 when it throws nothing, -1 for an error without one.
int ioCodeOf(const std::function<void()>& f);
// The number of a code, 0 for none.
int codeNumber(std::optional<ErrorCode> code);
unsigned modeOf(const std::string& path);
// What this process's open descriptors point to within `dir` (" (deleted)" marks a deleted file).
std::vector<std::string> openFilesIn(const std::string& dir);

} // namespace morvel::test
