// Errors that end a command; their text is what the user reads in the error box. The lowest
// floor of the core: every other part throws and reads these.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvel {

// The codes of failed file operations that users know by their texts. The system's own error
// numbers (errno) are a different thing: codeOfErrno maps those that have a code here.
enum class ErrorCode : int {
    FileNotFound = 2,
    InvalidFilename = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    SharingViolation = 32, // another program holds the file
    ReadBeyondEnd = 100,
    DiskFull = 101,
    FileStillOpen = 102, // erased or renamed while open
    FileNotOpen = 103,
    InvalidNumericInput = 106,
    AlreadyExists = 183,
};

// The text of a code: "File not found", "Disk full", "I/O error 183", ...
std::string errorText(ErrorCode code);

// What an error says, as data: a key that names the sentence and the words that fill it (names
// as they are, unquoted), so that a program speaking another language says it in its own words.
struct Wording {
    std::string key;
    std::vector<std::string> args;
};

// Any error shown to the user. The text is UTF-8. It carries the code users know when it has
// one, and the system's error number when the system reported it.
class Error : public std::runtime_error {
public:
    // A refusal in words, without a code.
    explicit Error(const std::string& text);
    // A code with its own text.
    explicit Error(ErrorCode code);
    // A code with a more specific text, e.g. one that names the file.
    Error(ErrorCode code, const std::string& text);

    // What the system reported as errno `err`: its code when it has one, else the system's own
    // text ("Input/output error"), never the text of a code it only shares a number with.
    static Error fromErrno(int err);
    // The same error (code and system error number) told with another text.
    Error withText(const std::string& text) const;
    // The same error with its wording as data; the text stays as it is.
    Error worded(std::string key, std::vector<std::string> args) const;
    const std::optional<Wording>& wording() const noexcept { return wording_; }

    std::optional<ErrorCode> code() const noexcept { return code_; }
    // The errno the system reported, or 0.
    int systemError() const noexcept { return systemError_; }

private:
    Error(std::optional<ErrorCode> code, int systemError, const std::string& text);

    std::optional<ErrorCode> code_;
    int systemError_ = 0;
    std::optional<Wording> wording_;
};

// The user stopped a long operation; not an error to report.
class Cancelled : public Error {
public:
    Cancelled()
        : Error("Przerwano")
    {
    }
};

// The code users know for errno `err`, or none.
std::optional<ErrorCode> codeOfErrno(int err) noexcept;
// The text of errno `err` as Error::fromErrno tells it.
std::string errnoText(int err);
// Throws Error::fromErrno(err).
[[noreturn]] void throwErrno(int err);

// The error box appends a full stop when the text's last character sorts after '.'.
std::string withFullStop(std::string text);

// An error caught where a command ends, as data: what it says, and whether the user stopped it.
struct ErrorReport {
    std::optional<ErrorCode> code;
    std::string text;
    bool cancelled = false;
    std::optional<Wording> wording; // set when the error's text has a wording as data
};

// The error being handled; call it only inside a catch block. Anything else thrown reads as
// "Out of memory" or "Nieznany błąd", or as what it says of itself.
ErrorReport currentError() noexcept;

} // namespace morvel
