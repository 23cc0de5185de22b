// Errors that end a command; their text is what the user reads in the error box. The lowest
// floor of the core: every other part throws and reads these.
#pragma once

#include "core/text/Message.h"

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

// Any error shown to the user. It carries the code users know when it has one, the system's
// error number when the system reported it, and what happened as a message when the core has
// more to say than the code: a front end words the message, and shows the text (UTF-8) only for
// an error that has none.
class Error : public std::runtime_error {
public:
    // An error in words, without a code.
    explicit Error(const std::string& text);
    // What happened, as data; the text is the code's, if any.
    explicit Error(Message message);
    Error(ErrorCode code, Message message);
    // A code with its own text.
    explicit Error(ErrorCode code);
    // A code with a more specific text, e.g. one that names the file.
    Error(ErrorCode code, const std::string& text);

    // What the system reported as errno `err`: its code when it has one, else the system's own
    // text ("Input/output error"), never the text of a code it only shares a number with.
    static Error fromErrno(int err);
    // The same error (code and system error number) told with another text.
    Error withText(const std::string& text) const;
    // The same error (code and system error number) told by `message`.
    Error withMessage(Message message) const;
    const std::optional<Message>& message() const noexcept { return message_; }

    std::optional<ErrorCode> code() const noexcept { return code_; }
    // The errno the system reported, or 0.
    int systemError() const noexcept { return systemError_; }

private:
    Error(std::optional<ErrorCode> code, int systemError, const std::string& text);

    std::optional<ErrorCode> code_;
    int systemError_ = 0;
    std::optional<Message> message_;
};

// The user stopped a long operation; not an error to report.
class Cancelled : public Error {
public:
    Cancelled()
        : Error(Message{MessageId::Cancelled})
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
    std::optional<Message> message; // set: the front end words this, not the text
};

// The error being handled; call it only inside a catch block. Anything else thrown reads as
// "Out of memory", as MessageId::UnknownError, or as what it says of itself.
ErrorReport currentError() noexcept;

// The error `report` was made from, to be thrown again.
Error errorOf(const ErrorReport& report);

} // namespace morvel
