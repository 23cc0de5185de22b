#include "cli/Cat.h"

#include "cli/Interrupt.h"
#include "cli/MessageTexts.h"
#include "cli/Misfits.h"
#include "cli/RunCommand.h"
#include "cli/SystemReasons.h"
#include "cli/Text.h"
#include "core/fs/File.h"
#include "core/fs/FileKind.h"
#include "core/fs/FileSystem.h"
#include "core/run/Transform.h"
#include "core/text/Error.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace morvel::zak {
namespace {

// Stopped by a signal; the exit code says which.
struct Stopped {};

QString notRegular(mode_t mode)
{
    return Text::tr("%1, not a regular file").arg(kindText(fileTypeOf(mode), KindRole::Alone));
}

// Why `name` cannot be read, or empty; a link is followed, as any reader follows it.
QString unreadable(const std::string& name)
{
    struct stat st;
    if (::stat(name.c_str(), &st) != 0)
        return systemReason(errno);
    if (!S_ISREG(st.st_mode))
        return notRegular(st.st_mode);
    return {};
}

void writeAll(const char* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(STDOUT_FILENO, data, n);
        if (w < 0 && errno == EINTR && interruptSignal() == 0)
            continue;
        if (w < 0 && (errno == EPIPE || errno == EINTR))
            throw Stopped();
        if (w < 0) {
            throw ExitError(exitcode::kFileFailed,
                            Text::tr("cannot write to standard output: %1").arg(systemReason(errno)));
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Streams one file's plain bytes to stdout. A file whose decrypted beginning does not fit its name
// is left unwritten: returns why. Throws Error for the file, ExitError for a failing stdout, Stopped
// on a signal.
QString catOne(const std::string& name, const Key& key, std::vector<char>& buffer, bool checkPassword)
{
    File file;
    if (name == kStdinName) {
        file.adopt(name, ::dup(STDIN_FILENO));
    } else {
        file.adopt(name, openChecked(name, O_RDONLY | O_NONBLOCK | O_NOCTTY));
        struct stat st;
        if (::fstat(file.handle(), &st) != 0)
            throwErrno(errno);
        if (!S_ISREG(st.st_mode)) // replaced since it was looked at
            throw ExitError(exitcode::kFileFailed, quotedName(name) + QStringLiteral(": ") + notRegular(st.st_mode));
        ::fcntl(file.handle(), F_SETFL, ::fcntl(file.handle(), F_GETFL) & ~O_NONBLOCK);
    }
    std::uint64_t offset = 0;
    for (;;) {
        if (interruptSignal() != 0)
            throw Stopped();
        // A pipe gives what it has; the first block is filled for the password check.
        std::size_t n = 0;
        while (n < buffer.size()) {
            const std::size_t got = file.readBlock(buffer.data() + n, buffer.size() - n);
            n += got;
            if (got == 0 || offset > 0)
                break;
        }
        if (n == 0)
            break;
        auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
        key.apply(bytes, n, offset);
        if (offset == 0 && checkPassword) {
            // Judged from the block the stream reads anyway: the check costs no read of its own.
            QString misfit = passwordMisfit(name, std::string_view(buffer.data(), n));
            if (!misfit.isEmpty())
                return misfit;
        }
        offset += n;
        writeAll(buffer.data(), n);
    }
    file.close();
    return {};
}

} // namespace

int catFiles(const std::vector<std::string>& names, const Key& key, bool checkPassword)
{
    for (const std::string& name : names) {
        if (name == kStdinName)
            continue;
        const QString why = unreadable(name);
        if (!why.isEmpty()) {
            printMessage(quotedName(name) + QStringLiteral(": ") + why + Text::tr(". Nothing was written."));
            return exitcode::kFileFailed;
        }
    }
    std::vector<char> buffer(kTransformBlock);
    std::vector<std::pair<std::string, QString>> misfits;
    for (const std::string& name : names) {
        try {
            QString misfit = catOne(name, key, buffer, checkPassword);
            if (!misfit.isEmpty())
                misfits.emplace_back(name, std::move(misfit));
        } catch (const Stopped&) {
            if (interruptSignal() != SIGPIPE) // nobody reads a closed stdout's complaint
                printMessage(Text::tr("interrupted."));
            return interruptExitCode();
        } catch (const Error& e) {
            // A file's own error names the file; refusals name it already, and go on to be told
            // as every command tells them.
            printMessage(quotedName(name) + QStringLiteral(": ") + errorWords(e));
            return exitcode::kFileFailed;
        }
    }
    if (misfits.empty())
        return exitcode::kOk;
    const QString heading = misfits.size() == names.size()
                                ? Text::tr("the password does not seem to fit these files; nothing was written:")
                                : Text::tr("the password does not seem to fit these files; they were not written:");
    printMessage(misfitMessage(heading, misfits, MisfitHint::Cat));
    return exitcode::kPasswordMisfit;
}

void refuseTerminalOutput()
{
    if (::isatty(STDOUT_FILENO))
        throw ExitError(exitcode::kUsage, Text::tr("standard output is a terminal; “-” writes the stream there: "
                                                   "send it to a file or a pipe (> FILE, | COMMAND)"));
}

int filterStream(const Key& key, bool checkPassword)
{
    refuseTerminalOutput();
    std::vector<char> buffer(kTransformBlock);
    try {
        const QString misfit = catOne(kStdinName, key, buffer, checkPassword);
        if (misfit.isEmpty())
            return exitcode::kOk;
        // Judged as cat judges "-": the same words.
        printMessage(misfitMessage(Text::tr("the password does not seem to fit these files; nothing was written:"),
                                   {{kStdinName, misfit}}, MisfitHint::Cat));
        return exitcode::kPasswordMisfit;
    } catch (const Stopped&) {
        if (interruptSignal() != SIGPIPE)
            printMessage(Text::tr("interrupted."));
        return interruptExitCode();
    } catch (const Error& e) {
        printMessage(Text::tr("standard input: %1").arg(errorWords(e)));
        return exitcode::kFileFailed;
    }
}

} // namespace morvel::zak
