#include "cli/Password.h"

#include "cli/Interrupt.h"
#include "cli/SystemReasons.h"
#include "cli/Text.h"
#include "core/cipher/Key.h"
#include "core/text/Error.h"
#include "core/text/Names.h"
#include "core/text/Windows1250.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace morvel::zak {
namespace {

// Enough for any password; stops a wrong file (a disk image, /dev/zero) from being read whole.
constexpr std::size_t kMaxLine = 64 * 1024;

QString tooLong()
{
    return Text::tr("the line with the password is longer than 64 KiB; that does not look like a password");
}

// Reads from `fd` up to and including the first line feed. Waits with poll so that Ctrl+C
// ends the wait even though reads are restarted after signals.
std::string readLine(int fd, const QString& source)
{
    const auto failed = [&source](int err) {
        return ExitError(exitcode::kPassword,
                         Text::tr("cannot read the password from %1: %2").arg(source, systemReason(err)));
    };
    std::string line;
    for (;;) {
        if (interruptSignal() != 0)
            throw Cancelled();
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);
        if (ready < 0 && errno != EINTR)
            throw failed(errno);
        if (ready > 0 && (p.revents & POLLNVAL))
            throw failed(EBADF);
        if (ready <= 0)
            continue;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            throw failed(errno);
        if (n == 0)
            return line;
        line += c;
        if (c == '\n')
            return line;
        if (line.size() > kMaxLine)
            throw ExitError(exitcode::kPassword, tooLong());
    }
}

std::string readFileLine(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        throw ExitError(exitcode::kPassword,
                        Text::tr("cannot open the password file %1: %2").arg(quotedName(path), systemReason(err)));
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw ExitError(
            exitcode::kPassword,
            Text::tr("the password file %1 is a folder; name the file that holds the password").arg(quotedName(path)));
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw ExitError(exitcode::kPassword,
                            Text::tr("cannot read the password file %1: %2").arg(quotedName(path), systemReason(err)));
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (n == 0 || std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
            break;
        if (text.size() > kMaxLine) {
            ::close(fd);
            throw ExitError(exitcode::kPassword, tooLong());
        }
    }
    ::close(fd);
    return firstLine(text);
}

// The controlling terminal with echo off while the password is typed; restored on every exit.
class Terminal {
public:
    Terminal()
    {
        fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            throw ExitError(exitcode::kPassword,
                            Text::tr("no terminal to ask for the password on; use --password-file FILE or "
                                     "--password-stdin"));
        }
        if (::tcgetattr(fd_, &saved_) != 0) {
            ::close(fd_);
            throw ExitError(exitcode::kPassword, Text::tr("cannot turn off the terminal's echo"));
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL; // the Enter key still moves to the next line
        ::tcsetattr(fd_, TCSAFLUSH, &quiet);
    }
    ~Terminal()
    {
        ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        ::close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    std::string ask(const QString& prompt)
    {
        const std::string text = utf8(prompt);
        if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw ExitError(exitcode::kPassword, Text::tr("cannot write to the terminal"));
        return firstLine(readLine(fd_, Text::tr("the terminal")));
    }

private:
    int fd_ = -1;
    termios saved_{};
};

std::string fromTerminal(bool confirm, const QString& prompt = Text::tr("Password: "),
                         const QString& again = Text::tr("Repeat the password: "))
{
    Terminal terminal;
    std::string password = terminal.ask(prompt);
    if (confirm && !password.empty() && terminal.ask(again) != password)
        throw ExitError(exitcode::kPassword, Text::tr("the two passwords differ; nothing changed"));
    return password;
}

// The Windows-1250 bytes of a password read as UTF-8 text.
std::string windows1250Password(const std::string& text)
{
    if (text.empty())
        throw ExitError(exitcode::kPassword, Text::tr("the password is empty; nothing changed"));
    if (!isValidUtf8(text))
        throw ExitError(exitcode::kPassword, Text::tr("the password is not valid UTF-8 text; nothing changed"));
    QString bad;
    const auto bytes = toWindows1250(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), &bad);
    if (!bytes) {
        // A NUL is refused too (the window's box cannot hold one), and shown as \0.
        throw ExitError(exitcode::kPassword,
                        Text::tr("the password has the character %1, which the Windows-1250 code page does not "
                                 "have. Use another character; no file was changed")
                            .arg(quotedName(utf8(bad))));
    }
    return *bytes;
}

} // namespace

std::string firstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string readPassword(const Options& options)
{
    std::string text;
    switch (options.passwordSource) {
    case PasswordSource::File:
        text = readFileLine(options.passwordFile);
        break;
    case PasswordSource::Stdin:
        text = firstLine(readLine(STDIN_FILENO, Text::tr("standard input")));
        break;
    case PasswordSource::Descriptor:
        text = firstLine(readLine(options.passwordFd, Text::tr("file descriptor %1").arg(options.passwordFd)));
        break;
    case PasswordSource::Terminal:
        text = fromTerminal(options.command == Command::Encrypt);
        break;
    }
    return windows1250Password(text);
}

std::string readNewPassword(const Options& options)
{
    if (!options.newPasswordFile.empty())
        return windows1250Password(readFileLine(options.newPasswordFile));
    return windows1250Password(fromTerminal(true, Text::tr("New password: "), Text::tr("Repeat the new password: ")));
}

} // namespace morvel::zak
