// IncomingFiles: which files handed to the window from outside (the command line, a drop from a file manager)
// become entries of the encryption field, and why the others do not. Decided without a window.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace morvel {

// A name handed over that does not become an entry.
struct RefusedName {
    std::string name;   // the full path; an option as it was given
    std::string reason; // Polish, continuing a sentence whose subject is the name: "nie istnieje"
    bool isFolder = false;
};

struct IncomingFiles {
    // The regular files, each once, in the order given, spelled as a double-click in the file list spells
    // them: their folder as the system reports it, "/", their name.
    std::vector<std::string> paths;
    std::vector<RefusedName> refused;
};

// The regular files among `names`. A relative name is taken relative to `baseDir`. A name that does not
// exist, a folder, a symbolic link, a FIFO, socket or device is refused, with its reason.
IncomingFiles sortIncoming(const std::vector<std::string>& names, const std::string& baseDir);

// The program's arguments that Qt left, relative to the folder it started in. Before the first "--" an
// argument starting with "-" is an option, and there are none to know; every other argument names a file.
IncomingFiles filesFromArguments(const std::vector<std::string>& arguments, const std::string& startDir);

// How many of argv's entries Qt may see: those before the first "--", so that the names after it stay names
// even when they look like Qt's options (-style, -platform, ...).
int qtArgumentCount(int argc, const char* const* argv);

// The files a drag carries when it carries local files only: text/uri-list of file: URLs of this machine,
// their paths byte for byte. Nothing when it carries no URL, or any other one (http:, a file of another host).
std::optional<std::vector<std::string>> localFilesOf(const QMimeData& data);

// The path of a file: URL of this machine, byte for byte (names need not be UTF-8); nothing for any other URL.
std::optional<std::string> localPathOf(const QByteArray& uri);

// One message naming the refused names and why; empty when there are none.
QString refusalMessage(const std::vector<RefusedName>& refused);

} // namespace morvel
