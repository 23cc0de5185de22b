#include "cli/SystemReasons.h"

#include "cli/Text.h"
#include "core/text/Error.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace morvel::zak {
namespace {

struct Reason {
    int err;
    const char* text; // as the C library says it in English
};

// The reasons a file operation of ours can meet that have no I/O code of their own.
const Reason kReasons[] = {
    {EIO, QT_TRANSLATE_NOOP("Text", "Input/output error")},
    {ELOOP, QT_TRANSLATE_NOOP("Text", "Too many levels of symbolic links")},
    {EXDEV, QT_TRANSLATE_NOOP("Text", "Invalid cross-device link")},
    {EFBIG, QT_TRANSLATE_NOOP("Text", "File too large")},
    {ENXIO, QT_TRANSLATE_NOOP("Text", "No such device or address")},
    {ENODEV, QT_TRANSLATE_NOOP("Text", "No such device")},
    {EOPNOTSUPP, QT_TRANSLATE_NOOP("Text", "Operation not supported")},
    {EAGAIN, QT_TRANSLATE_NOOP("Text", "Resource temporarily unavailable")},
    {ENOMEM, QT_TRANSLATE_NOOP("Text", "Cannot allocate memory")},
    {EPIPE, QT_TRANSLATE_NOOP("Text", "Broken pipe")},
    {EBADF, QT_TRANSLATE_NOOP("Text", "Bad file descriptor")},
    {ESTALE, QT_TRANSLATE_NOOP("Text", "Stale file handle")},
    {EOVERFLOW, QT_TRANSLATE_NOOP("Text", "Value too large for defined data type")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("Text", "Directory not empty")},
    {EMLINK, QT_TRANSLATE_NOOP("Text", "Too many links")},
    {ESPIPE, QT_TRANSLATE_NOOP("Text", "Illegal seek")},
    {EINTR, QT_TRANSLATE_NOOP("Text", "Interrupted system call")},
    {ENOLCK, QT_TRANSLATE_NOOP("Text", "No locks available")},
    {ENOSYS, QT_TRANSLATE_NOOP("Text", "Function not implemented")},
    {ETIMEDOUT, QT_TRANSLATE_NOOP("Text", "Connection timed out")},
    {ENOTCONN, QT_TRANSLATE_NOOP("Text", "Transport endpoint is not connected")},
    {EUCLEAN, QT_TRANSLATE_NOOP("Text", "Structure needs cleaning")},
};

QString translated(const char* text)
{
    return QCoreApplication::translate("Text", text);
}

} // namespace

QString systemReason(int err)
{
    if (codeOfErrno(err))
        return QString::fromStdString(errnoText(err)); // the code's fixed text
    for (const Reason& r : kReasons) {
        if (r.err == err)
            return translated(r.text);
    }
    return coreText(errnoText(err));
}

QString reasonText(const std::string& text)
{
    for (const Reason& r : kReasons) {
        if (errnoText(r.err) == text)
            return translated(r.text);
    }
    return coreText(text);
}

} // namespace morvel::zak
