// Errors that end a command; their text is what the user reads in the error box.
#pragma once

#include <stdexcept>
#include <string>

namespace morvel {

// Any error shown to the user. The text is UTF-8.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation, carrying its Windows-style I/O code (2, 3, 5, 101, ...).
class IoError : public Error {
public:
    explicit IoError(int code);
    // The same code with a more specific text, e.g. one that names the file.
    IoError(int code, const std::string& text);
    int code() const noexcept { return code_; }

private:
    int code_;
};

// The user stopped a long operation; not an error to report.
class Cancelled : public Error {
public:
    Cancelled()
        : Error("Przerwano")
    {
    }
};

// The text of an I/O code: "File not found", "Disk full", "I/O error 183", ...
std::string ioErrorText(int code);

// Maps an errno value onto the code the user sees.
int ioCodeFromErrno(int err) noexcept;

// Throws IoError for errno `err`.
[[noreturn]] void throwErrno(int err);

// The error box appends a full stop when the text's last character sorts after '.'.
std::string withFullStop(std::string text);

} // namespace morvel
