// A file variable: bound to a name, opened, read and written in blocks, closed. Every failure
// throws Error with the code users know. Names are byte strings.
#pragma once

#include "core/text/Error.h"

#include <cstddef>
#include <string>
#include <utility>

namespace morvel {

class File {
public:
    File() = default;
    explicit File(std::string name)
        : name_(std::move(name))
    {
    }
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept
        : name_(std::move(other.name_))
        , fd_(std::exchange(other.fd_, -1))
    {
    }
    File& operator=(File&& other) noexcept
    {
        if (this != &other) {
            closeQuietly();
            name_ = std::move(other.name_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    const std::string& name() const noexcept { return name_; }

    // Opens an existing file for reading and writing. A file without write bits is
    // refused (AccessDenied), whoever runs the program.
    void openForReadingAndWriting();
    // Opens an existing file for reading only.
    void openForReading();
    // Creates the file, or empties it when it exists, for reading and writing.
    void create();
    // Takes over an open descriptor of the file `name`.
    void adopt(std::string name, int fd);

    // Reads up to n bytes; returns how many were read, 0 at the end of the file.
    std::size_t readBlock(void* buffer, std::size_t n);
    // Writes up to n bytes; returns how many were written (fewer only when the disk is full).
    std::size_t writeBlock(const void* buffer, std::size_t n);
    // Makes the written data durable.
    void sync();
    void close();
    // Closes without reporting anything; for clean-up on an error path.
    void closeQuietly() noexcept;

    // Deletes the file bound to this closed variable.
    void remove();
    // Renames the file bound to this closed variable; never replaces an existing file.
    void rename(const std::string& newName);

    bool isOpen() const noexcept { return fd_ >= 0; }
    int handle() const noexcept { return fd_; }

private:
    void openWith(int flags);

    std::string name_;
    int fd_ = -1;
};

} // namespace morvel
