#include "cli/Password.h"

#include "cli/Interrupt.h"
#include "core/cipher/Key.h"
#include "core/text/Error.h"
#include "core/text/Names.h"
#include "core/text/Windows1250.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace morvel::zak {
namespace {

// Enough for any password; stops a wrong file (a disk image, /dev/zero) from being read whole.
constexpr std::size_t kMaxLine = 64 * 1024;

const char* const kTooLong = "pierwszy wiersz z hasłem jest dłuższy niż 64 KiB; to nie wygląda na hasło";

// Reads from `fd` up to and including the first line feed. Waits with poll so that Ctrl+C
// ends the wait even though reads are restarted after signals.
std::string readLine(int fd)
{
    std::string line;
    for (;;) {
        if (interruptSignal() != 0)
            throw Cancelled();
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);
        if (ready < 0 && errno != EINTR)
            throw PasswordError(std::string("nie można odczytać hasła: ") + std::strerror(errno));
        if (ready <= 0)
            continue;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            throw PasswordError(std::string("nie można odczytać hasła: ") + std::strerror(errno));
        if (n == 0)
            return line;
        line += c;
        if (c == '\n')
            return line;
        if (line.size() > kMaxLine)
            throw PasswordError(kTooLong);
    }
}

std::string readFileLine(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw PasswordError("nie można otworzyć pliku z hasłem " + quoted(path) + ": " + errnoText(err));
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
            throw PasswordError("nie można odczytać pliku z hasłem " + quoted(path) + ": " + errnoText(err));
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (n == 0 || std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
            break;
        if (text.size() > kMaxLine) {
            ::close(fd);
            throw PasswordError(kTooLong);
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
            throw PasswordError("brak terminala, na którym można zapytać o hasło; użyj --password-file PLIK albo "
                                "--password-stdin");
        }
        if (::tcgetattr(fd_, &saved_) != 0) {
            ::close(fd_);
            throw PasswordError("nie można wyłączyć echa terminala");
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

    std::string ask(const char* prompt)
    {
        const std::size_t length = std::strlen(prompt);
        if (::write(fd_, prompt, length) != static_cast<ssize_t>(length))
            throw PasswordError("nie można pisać na terminal");
        return firstLine(readLine(fd_));
    }

private:
    int fd_ = -1;
    termios saved_{};
};

std::string fromTerminal(bool confirm)
{
    Terminal terminal;
    std::string password = terminal.ask("Hasło: ");
    if (confirm && !password.empty() && terminal.ask("Powtórz hasło: ") != password)
        throw PasswordError("hasła się różnią; nic nie zmieniono");
    return password;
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
        text = firstLine(readLine(STDIN_FILENO));
        break;
    case PasswordSource::Terminal:
        text = fromTerminal(options.command == Command::Encrypt);
        break;
    }
    if (text.empty())
        throw PasswordError("hasło jest puste; nic nie zmieniono");
    if (!isValidUtf8(text))
        throw PasswordError("hasło nie jest poprawnym tekstem UTF-8; nic nie zmieniono");
    try {
        return passwordBytes(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    } catch (const Error& e) {
        throw PasswordError(e.what());
    }
}

} // namespace morvel::zak
