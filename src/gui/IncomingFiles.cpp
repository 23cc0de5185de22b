/*
 * Turns names from a command line or a drag into absolute paths for the encryption field, and into
 * refusals with a Polish reason. Arguments are first split into options and names, then sorted
 * against the file system; a drag's URIs are only decoded here, without looking whether the files
 * exist. Sorting looks at each name itself first and resolves its folder after that, so one file
 * reached by two spellings gives one entry. Nothing is kept between calls, and a result describes
 * the disk only as it was during the call.
 */
#include "gui/IncomingFiles.h"

#include "core/fs/FileKind.h"
#include "core/fs/Paths.h"
#include "core/text/Error.h"
#include "core/text/Names.h"
#include "gui/CoreTexts.h"

#include <QMimeData>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include <sys/stat.h>

namespace morvel {
namespace {

// Messages stay readable when a whole folder's worth of names is refused.
constexpr std::size_t kNamesShown = 10;

// The folder as the system reports it (links resolved), as the file list shows a chosen folder.
std::optional<std::string> realFolder(const std::string& dir, int& err)
{
    // With a null buffer realpath allocates the result with malloc, so it has to be released with
    // free, also when copying it into the string throws.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(dir.c_str(), nullptr), &std::free);
    if (!real) {
        err = errno;
        return std::nullopt;
    }
    return std::string(real.get());
}

bool isThisMachine(const QByteArray& host)
{
    const QByteArray h = host.toLower();
    return h.isEmpty() || h == "localhost" || h == QSysInfo::machineHostName().toUtf8().toLower();
}

} // namespace

std::optional<std::string> localPathOf(const QByteArray& uri)
{
    if (uri.size() < 5 || uri.left(5).toLower() != "file:")
        return std::nullopt;
    QByteArray rest = uri.mid(5);
    const qsizetype end = std::min(rest.indexOf('?') < 0 ? rest.size() : rest.indexOf('?'),
                                   rest.indexOf('#') < 0 ? rest.size() : rest.indexOf('#'));
    rest.truncate(end);
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        // In "//host/a" the slash is found at 6, and the 4 bytes from 2 are the host. Without a
        // slash there is no path at all.
        if (slash < 0 || !isThisMachine(QByteArray::fromPercentEncoding(rest.mid(2, slash - 2))))
            return std::nullopt;
        rest = rest.mid(slash);
    }
    // "file:/a" arrives here without a host part and passes; "file:a" is relative and does not.
    if (!rest.startsWith('/'))
        return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(rest);
    // "%00" decodes to a zero byte, where C calls such as lstat would end the name and look at
    // another file.
    if (path.contains('\0'))
        return std::nullopt;
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

IncomingFiles sortIncoming(const std::vector<std::string>& names, const std::string& baseDir)
{
    IncomingFiles result;
    std::set<std::string> added;
    std::set<std::string> refused;
    for (const std::string& name : names) {
        const bool relative = !name.empty() && name.front() != '/';
        // An empty name is not joined, so that it is refused as empty and not taken for the base
        // folder.
        const std::string full = relative && !baseDir.empty() ? joinPath(baseDir, name) : name;
        auto refuse = [&](std::string reason, bool isFolder = false) {
            // A name repeated in the same spelling is refused once, with its first reason.
            if (refused.insert(full).second)
                result.refused.push_back({full, std::move(reason), isFolder});
        };
        if (name.empty()) {
            refuse("nie jest nazwą pliku");
            continue;
        }
        struct stat st;
        // lstat, because stat would follow a link and the check for links below could never match.
        if (::lstat(full.c_str(), &st) != 0) {
            // Saved before the message is built, as later calls may change errno.
            const int err = errno;
            refuse(err == ENOENT || err == ENOTDIR ? std::string("nie istnieje")
                                                   : "nie daje się odczytać (" + errnoText(err) + ")");
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            // A run refuses links; the entry would only fail later.
            refuse("jest dowiązaniem symbolicznym do " + quoted(linkTarget(full)) + "; podaj plik, na który wskazuje");
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            refuse("jest katalogiem", true);
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            refuse("nie jest zwykłym plikiem, lecz " + fileTypeText(fileTypeOf(st.st_mode)));
            continue;
        }
        int err = 0;
        // Only the folder is resolved: the last part is known by now to be a regular file, not a
        // link.
        const std::optional<std::string> folder = realFolder(dirName(full), err);
        if (!folder) {
            refuse("nie daje się odczytać (" + errnoText(err) + ")");
            continue;
        }
        // "./a" and "a", or a folder reached through a link: one file, one entry.
        std::string path = joinPath(*folder, baseName(full));
        if (added.insert(path).second)
            result.paths.push_back(std::move(path));
    }
    return result;
}

IncomingFiles filesFromArguments(const std::vector<std::string>& arguments, const std::string& startDir)
{
    std::vector<std::string> names;
    std::vector<RefusedName> options;
    bool namesOnly = false;
    for (const std::string& argument : arguments) {
        // Only the first "--" is dropped; a later one is a name, and so is a lone "-". From "-x --
        // -y" come the option "-x" and the name "-y".
        if (!namesOnly && argument == "--") {
            namesOnly = true;
        } else if (!namesOnly && argument.size() > 1 && argument.front() == '-') {
            options.push_back({argument, "jest nieznaną opcją; nazwę pliku zaczynającą się od „-” podaj po „--”"});
        } else {
            names.push_back(argument);
        }
    }
    IncomingFiles files = sortIncoming(names, startDir);
    // Options go first, so they come before refused files when the message is cut short.
    files.refused.insert(files.refused.begin(), options.begin(), options.end());
    return files;
}

int qtArgumentCount(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        // The index of "--" equals the number of entries before it: "morvel -style x -- -y" gives
        // 3. The "--" itself stays with the rest, where filesFromArguments needs it.
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    }
    return argc;
}

std::optional<std::vector<std::string>> localFilesOf(const QMimeData& data)
{
    std::vector<std::string> files;
    // text/uri-list: one URI a line (CR LF), lines starting with "#" are comments.
    for (const QByteArray& line : data.data(QStringLiteral("text/uri-list")).split('\n')) {
        // Trimming also removes the CR left by splitting at LF.
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        std::optional<std::string> path = localPathOf(uri);
        if (!path)
            return std::nullopt; // one remote URL refuses the whole drag: half a drop would surprise
        files.push_back(std::move(*path));
    }
    if (files.empty())
        return std::nullopt;
    return files;
}

QString refusalMessage(const std::vector<RefusedName>& refused)
{
    if (refused.empty())
        return {};
    std::string text = "Nie dodano do pola szyfrowania:";
    for (std::size_t i = 0; i < std::min(refused.size(), kNamesShown); ++i) {
        text += '\n';
        text += quoted(refused[i].name);
        text += ' ';
        text += refused[i].reason;
    }
    // With 12 refusals, ten are named and the last line counts the other 2.
    if (refused.size() > kNamesShown)
        text += "\n… i jeszcze " + std::to_string(refused.size() - kNamesShown);
    // Looks at all refusals, so the hint appears even when the folder is among those not named.
    if (std::any_of(refused.begin(), refused.end(), [](const RefusedName& r) { return r.isFolder; }))
        text += "\n\nPliki katalogu dodaje „Dodaj wszystkie”, gdy katalog jest wybrany przez „Katalog”.";
    return QString::fromStdString(text);
}

} // namespace morvel
