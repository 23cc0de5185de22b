#include "cli/CoreErrors.h"

#include "cli/Text.h"

#include <sys/stat.h>

#include <string>

namespace morvel::zak {
namespace {

// What a file is instead of a regular one; `type` is its S_IFMT bits in decimal.
QString kindText(const std::string& type)
{
    switch (static_cast<mode_t>(std::stoul(type))) {
    case S_IFDIR:
        return Text::tr("a folder", "what a file is instead of a regular file");
    case S_IFIFO:
        return Text::tr("a FIFO", "what a file is instead of a regular file");
    case S_IFSOCK:
        return Text::tr("a socket", "what a file is instead of a regular file");
    case S_IFCHR:
    case S_IFBLK:
        return Text::tr("a device", "what a file is instead of a regular file");
    default:
        return Text::tr("a special file", "what a file is instead of a regular file");
    }
}

// The sentence the wording names, or nothing for one this program does not know.
QString worded(const Wording& w)
{
    const auto name = [&w](std::size_t k) { return quotedName(w.args.at(k)); };
    const auto& key = w.key;
    if (key == "symbolic-link")
        return Text::tr("%1 is a symbolic link to %2; name the file it points to").arg(name(0), name(1));
    if (key == "not-regular")
        return Text::tr("%1 is not a regular file but %2").arg(name(0), kindText(w.args.at(1)));
    if (key == "hard-links-plain") {
        return Text::tr("%1 has %2 other hard links; under them its contents would stay unencrypted")
            .arg(name(0), QString::fromStdString(w.args.at(1)));
    }
    if (key == "hard-links-old-password") {
        return Text::tr("%1 has %2 other hard links; under them it would keep the old password")
            .arg(name(0), QString::fromStdString(w.args.at(1)));
    }
    if (key == "dest-is-source")
        return Text::tr("The destination %1 is the source file").arg(name(0));
    if (key == "dest-not-regular")
        return Text::tr("The destination %1 is not a regular file").arg(name(0));
    if (key == "dest-exists")
        return Text::tr("The file %1 already exists").arg(name(0));
    if (key == "path-too-long")
        return Text::tr("The path %1 is too long: there is no room beside it for a temporary file").arg(name(0));
    if (key == "same-file")
        return Text::tr("The files %1 and %2 are the same file").arg(name(0), name(1));
    if (key == "same-dest")
        return Text::tr("The files %1 and %2 give the same destination %3").arg(name(0), name(1), name(2));
    if (key == "dest-is-earlier-source") {
        return Text::tr("The files %1 and %2 cannot go together: the destination of the second is the source of the "
                        "first")
            .arg(name(0), name(1));
    }
    if (key == "made-from-earlier") {
        return Text::tr("The files %1 and %2 cannot go together: the second would be made from the first in the same "
                        "run")
            .arg(name(0), name(1));
    }
    if (key == "replaces-later-source") {
        return Text::tr("The files %1 and %2 cannot go together: the first would replace the source of the second")
            .arg(name(0), name(1));
    }
    // Said while a run works: other programs changed its files meanwhile.
    if (key == "changed-during-run")
        return Text::tr("The file %1 changed during the run; it was left as it was").arg(name(0));
    if (key == "changed-not-replaced")
        return Text::tr("The file %1 changed during the run; it was not replaced").arg(name(0));
    if (key == "changed-both-kept") {
        return Text::tr("The file %1 changed during the run; it and its counterpart %2 were kept")
            .arg(name(0), name(1));
    }
    if (key == "vanished-during-run")
        return Text::tr("The file %1 disappeared during the run; its counterpart %2 is complete").arg(name(0), name(1));
    if (key == "appeared-during-run")
        return Text::tr("The file %1 appeared during the run; it was not replaced").arg(name(0));
    if (key == "cannot-delete") {
        return Text::tr("Cannot delete the file %1: %2. The file and its counterpart remain on disk")
            .arg(name(0), coreText(w.args.at(1)));
    }
    if (key == "temporary-vanished") {
        return Text::tr("The temporary file %1 disappeared during the run (another program deleted it); the source "
                        "file is unchanged")
            .arg(name(0));
    }
    if (key == "folder-changed") {
        return Text::tr("The folder %1 changed during the run (swapped or renamed); nothing after it was touched")
            .arg(name(0));
    }
    if (key == "name-too-long") {
        return Text::tr("The name %1 would be too long: %2 bytes, and the file system takes at most %3")
            .arg(name(0), QString::fromStdString(w.args.at(1)), QString::fromStdString(w.args.at(2)));
    }
    if (key == "deleted-during-run") {
        return Text::tr("The file %1 was deleted during the run (by another program); it was not brought back")
            .arg(name(0));
    }
    if (key == "linked-during-run") {
        return Text::tr("The file %1 got another hard link during the run; under it the file would keep the old "
                        "password, so it was left as it was")
            .arg(name(0));
    }
    if (key == "no-temporary")
        return Text::tr("Cannot create a temporary file in %1").arg(name(0));
    return {};
}

} // namespace

QString errorTextFor(const ErrorReport& error)
{
    QString text;
    try {
        if (error.wording)
            text = worded(*error.wording);
    } catch (const std::exception&) {
        text.clear(); // a wording this program cannot read: the core's own text
    }
    if (text.isEmpty())
        return coreText(withFullStop(error.text));
    return QString::fromStdString(withFullStop(utf8(text)));
}

} // namespace morvel::zak
