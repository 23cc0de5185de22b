#include "core/text/Error.h"

#include <cerrno>

namespace morvel {

IoError::IoError(int code)
    : Error(ioErrorText(code))
    , code_(code)
{
}

IoError::IoError(int code, const std::string& text)
    : Error(text)
    , code_(code)
{
}

std::string ioErrorText(int code)
{
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

int ioCodeFromErrno(int err) noexcept
{
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case ENOSPC:
    case EDQUOT:
        return 101;
    case EBUSY:
    case ETXTBSY:
        return 32;
    case EEXIST:
        return 183;
    default:
        return err;
    }
}

void throwErrno(int err)
{
    throw IoError(ioCodeFromErrno(err));
}

std::string withFullStop(std::string text)
{
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace morvel
