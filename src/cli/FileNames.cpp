#include "cli/FileNames.h"

#include "cli/MessageTexts.h"
#include "cli/RunCommand.h"
#include "cli/SystemReasons.h"
#include "cli/Text.h"
#include "core/fs/FileKind.h"
#include "core/fs/TempFile.h"
#include "core/fs/TreeWalk.h"
#include "core/run/Counterpart.h"
#include "core/text/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel::zak {
namespace {

// The whole of a list of names: a file, or standard input for "-".
std::string readList(const std::string& path)
{
    const bool fromStdin = path == kStdinName;
    const int fd = fromStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    int err = fd < 0 ? errno : 0;
    std::string text;
    char buffer[64 * 1024];
    while (err == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (fd >= 0 && !fromStdin)
        ::close(fd);
    if (err != 0) {
        throw ExitError(exitcode::kUsage,
                        Text::tr("cannot read the list of names %1: %2").arg(quotedName(path), systemReason(err)));
    }
    return text;
}

QString kindName(mode_t type)
{
    if (type == S_IFLNK)
        return Text::tr("a symbolic link, which is never followed");
    const FileType kind = fileTypeOf(type);
    return kind == FileType::Special ? Text::tr("not a regular file") : kindText(kind, KindRole::Alone);
}

class Collector {
public:
    explicit Collector(const Options& options)
        : options_(options)
        , files_(options.command == Command::Encrypt ? CounterpartRule::AppendSuffix : CounterpartRule::DropSuffix)
    {
    }

    void add(const std::string& name)
    {
        struct stat st;
        // "link/" is the folder the link points to, as with other tools; "link" is a link.
        if (options_.recursive && ::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            walk(name);
            return;
        }
        if (!options_.recursive && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            ::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            throw ExitError(
                exitcode::kFileFailed,
                Text::tr("%1 is a folder; use -r to take the files in it. Nothing changed.").arg(quotedName(name)));
        }
        // The plan judges the file, as a name given; its name must promise a counterpart.
        if (options_.command != Command::Encrypt && !(options_.command == Command::Cat && name == kStdinName))
            decryptedName(name);
        files_.add(name);
    }

    RunList take()
    {
        if (!options_.quiet && encryptedPassedOver_ > 0) {
            printMessage(Text::tr("files passed over because their names already end in “.zak” (encrypt does not "
                                  "encrypt twice; name them to do it): %1")
                             .arg(encryptedPassedOver_));
        }
        return std::move(files_);
    }

private:
    bool takes(std::string_view name)
    {
        if (isTemporaryName(name))
            return false; // a run's work in progress, or what a killed run left
        const bool encrypted = hasEncryptedSuffix(name);
        if (options_.command != Command::Encrypt)
            return encrypted && !counterpartOf(Direction::Decrypt, std::string(name)).refusal;
        encryptedPassedOver_ += encrypted ? 1 : 0;
        return !encrypted;
    }

    void walk(const std::string& dir)
    {
        std::vector<PassedOver> passedOver;
        try {
            collectRegularFiles(
                dir, [this](std::string_view name) { return takes(name); },
                [this](const std::string& path, const FilePlace& folder) {
                    files_.add(path);
                    // The run refuses the folder if its path leads elsewhere by then.
                    files_.setWalkedFolder(files_.sourceFolder(files_.size() - 1), folder);
                },
                passedOver);
        } catch (const UnreadableFolder& e) {
            throw ExitError(exitcode::kFileFailed, Text::tr("cannot read the folder %1: %2. Nothing changed.")
                                                       .arg(quotedName(e.path()), coreText(e.what())));
        }
        if (options_.quiet)
            return;
        for (const PassedOver& p : passedOver)
            printMessage(Text::tr("passed over %1: %2").arg(quotedName(p.path), kindName(p.type)));
    }

    const Options& options_;
    RunList files_;
    std::size_t encryptedPassedOver_ = 0;
};

} // namespace

std::vector<std::string> splitNameList(const std::string& text, bool nullSeparated)
{
    const char end = nullSeparated ? '\0' : '\n';
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find(end, start);
        if (stop == std::string::npos)
            stop = text.size();
        if (stop > start)
            names.emplace_back(text, start, stop - start);
        start = stop + 1;
    }
    return names;
}

RunList commandFiles(const Options& options)
{
    Collector collector(options);
    for (const std::string& name : options.files)
        collector.add(name);
    for (const std::string& list : options.fileLists) {
        for (const std::string& name : splitNameList(readList(list), options.nullSeparated))
            collector.add(name);
    }
    return collector.take();
}

} // namespace morvel::zak
