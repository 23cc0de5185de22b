/*
 * Builds the errors that end a command, and turns a caught one into plain data and back. A failed
 * system call passes through throwErrno to Error::fromErrno, which takes both the code and the
 * text from the one mapping in codeOfErrno. Where a command ends, currentError flattens the
 * exception in flight into an ErrorReport, from which errorOf builds an Error again.
 */
#include "core/text/Error.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace morvel {

Error::Error(const std::string& text)
    : std::runtime_error(text)
{
}

Error::Error(ErrorCode code)
    : Error(code, errorText(code))
{
}

// what() stays empty here and code() is unset, so a handler has to look at message() first.
Error::Error(Message message)
    : std::runtime_error(std::string())
    , message_(std::move(message))
{
}

Error::Error(ErrorCode code, Message message)
    : std::runtime_error(errorText(code))
    , code_(code)
    , message_(std::move(message))
{
}

Error::Error(ErrorCode code, const std::string& text)
    : std::runtime_error(text)
    , code_(code)
{
}

Error::Error(std::optional<ErrorCode> code, int systemError, const std::string& text)
    : std::runtime_error(text)
    , code_(code)
    , systemError_(systemError)
{
}

// ENOSPC (28 on Linux) gives code DiskFull (101), systemError() 28 and the text "Disk full".
Error Error::fromErrno(int err)
{
    return Error(codeOfErrno(err), err, errnoText(err));
}

Error Error::withText(const std::string& text) const
{
    return Error(code_, systemError_, text);
}

Error Error::withMessage(Message message) const
{
    // The copy keeps what() as well, so the earlier text remains beside the message.
    Error e = *this;
    e.message_ = std::move(message);
    return e;
}

std::string errorText(ErrorCode code)
{
    switch (code) {
    case ErrorCode::FileNotFound:
        return "File not found";
    case ErrorCode::InvalidFilename:
        return "Invalid filename";
    case ErrorCode::TooManyOpenFiles:
        return "Too many open files";
    case ErrorCode::AccessDenied:
        return "File access denied";
    case ErrorCode::ReadBeyondEnd:
        return "Read beyond end of file";
    case ErrorCode::DiskFull:
        return "Disk full";
    case ErrorCode::InvalidNumericInput:
        return "Invalid numeric input";
    default:
        // SharingViolation has no case above, so EBUSY reads "I/O error 32".
        return "I/O error " + std::to_string(static_cast<int>(code));
    }
}

std::optional<ErrorCode> codeOfErrno(int err) noexcept
{
    switch (err) {
    case ENOENT:
        return ErrorCode::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return ErrorCode::InvalidFilename;
    case EMFILE:
    case ENFILE:
        return ErrorCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ErrorCode::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return ErrorCode::DiskFull;
    case EBUSY:
    case ETXTBSY:
        return ErrorCode::SharingViolation;
    case EEXIST:
        return ErrorCode::AlreadyExists;
    default:
        // EIO is 5 on Linux, the number of AccessDenied, yet it ends here without a code, and
        // errnoText asks the system for its words.
        return std::nullopt;
    }
}

std::string errnoText(int err)
{
    if (const auto code = codeOfErrno(err))
        return errorText(*code);
    // The system's own words, in English as the codes' texts are, whatever the locale.
    if (const char* text = ::strerrordesc_np(err))
        return text;
    // strerrordesc_np returns null for a number it does not know.
    return "System error " + std::to_string(err);
}

void throwErrno(int err)
{
    throw Error::fromErrno(err);
}

std::string withFullStop(std::string text)
{
    // Compared unsigned, so a UTF-8 letter's last byte (0x80 and up) counts as after '.'; a text
    // ending in '.', '!' or ')' stays as it is.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

Error errorOf(const ErrorReport& report)
{
    Error e = report.code ? Error(*report.code, report.text) : Error(report.text);
    return report.message ? e.withMessage(*report.message) : e;
}

ErrorReport currentError() noexcept
{
    try {
        try {
            // Rethrows the exception in flight to sort it by type; derived types must come first,
            // or Cancelled would be caught as Error.
            throw;
        } catch (const Cancelled& e) {
            return {std::nullopt, e.what(), true, e.message()};
        } catch (const Error& e) {
            return {e.code(), e.what(), false, e.message()};
        } catch (const std::bad_alloc&) {
            return {std::nullopt, "Out of memory", false, std::nullopt};
        } catch (const std::exception& e) {
            return {std::nullopt, e.what(), false, std::nullopt};
        } catch (...) {
            return {std::nullopt, {}, false, Message{MessageId::UnknownError}};
        }
    } catch (...) {
        // Copying a text or message above can itself throw, which would end the program in a
        // noexcept function.
        return {std::nullopt, "Out of memory", false, std::nullopt}; // no room even for the text
    }
}

} // namespace morvel
