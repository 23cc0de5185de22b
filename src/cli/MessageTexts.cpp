#include "cli/MessageTexts.h"

#include "cli/SystemReasons.h"
#include "cli/Text.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace morvel::zak {
namespace {

// Two entries of one run that cannot go together, with the second's destination.
QString entries(const QString& sentence, const Message& m)
{
    return sentence.arg(quotedName(m.names.at(0)), quotedName(m.names.at(1)));
}

} // namespace

QString messageText(const Message& m)
{
    const auto name = [&m](std::size_t k) { return quotedName(m.names.at(k)); };
    // Compiled with -Werror=switch: a new id does not build until it has its words here.
    switch (m.id) {
    case MessageId::SymbolicLink:
        return Text::tr("%1 is a symbolic link to %2; name the file it points to").arg(name(0), name(1));
    case MessageId::NotRegular:
        return Text::tr("%1 is not a regular file but %2").arg(name(0), kindText(m.fileType));
    case MessageId::HardLinksPlain:
        return (m.count == 1 ? Text::tr("%1 has 1 other hard link; under it its contents would stay unencrypted")
                             : Text::tr("%1 has %n other hard links; under them its contents would stay unencrypted",
                                        nullptr, static_cast<int>(std::min<std::uint64_t>(m.count, INT_MAX))))
            .arg(name(0));
    case MessageId::HardLinksOldPassword:
        return (m.count == 1 ? Text::tr("%1 has 1 other hard link; under it it would keep the old password")
                             : Text::tr("%1 has %n other hard links; under them it would keep the old password",
                                        nullptr, static_cast<int>(std::min<std::uint64_t>(m.count, INT_MAX))))
            .arg(name(0));
    case MessageId::DestIsSource:
        return Text::tr("The destination %1 is the source file").arg(name(0));
    case MessageId::DestNotRegular:
        return Text::tr("The destination %1 is not a regular file").arg(name(0));
    case MessageId::DestExists:
        return Text::tr("The file %1 already exists").arg(name(0));
    case MessageId::PathTooLong:
        return Text::tr("The path %1 is too long: there is no room beside it for a temporary file").arg(name(0));
    case MessageId::NameTooLong:
        return Text::tr("The name %1 would be too long: %n bytes, and the file system takes at most %2", nullptr,
                        static_cast<int>(std::min<std::uint64_t>(m.count, INT_MAX)))
            .arg(name(0), QString::number(m.limit));
    case MessageId::NoNameBeforeSuffix:
        return Text::tr("cannot decrypt %1: there is no name before its last four characters; nothing changed")
            .arg(name(0));
    case MessageId::SameFile:
        return entries(Text::tr("The files %1 and %2 are the same file"), m);
    case MessageId::SameDest:
        return Text::tr("The files %1 and %2 give the same destination %3").arg(name(0), name(1), name(2));
    case MessageId::DestIsEarlierSource:
        return entries(Text::tr("The files %1 and %2 cannot go together: the destination of the second is the "
                                "source of the first"),
                       m);
    case MessageId::MadeFromEarlier:
        return entries(Text::tr("The files %1 and %2 cannot go together: the second would be made from the first in "
                                "the same run"),
                       m);
    case MessageId::ReplacesLaterSource:
        return entries(
            Text::tr("The files %1 and %2 cannot go together: the first would replace the source of the second"), m);
    // Said while a run works: other programs changed its files meanwhile.
    case MessageId::ChangedDuringRun:
        return Text::tr("The file %1 changed during the run; it was left as it was").arg(name(0));
    case MessageId::ChangedNotReplaced:
        return Text::tr("The file %1 changed during the run; it was not replaced").arg(name(0));
    case MessageId::ChangedBothKept:
        return Text::tr("The file %1 changed during the run; it and its counterpart %2 were kept")
            .arg(name(0), name(1));
    case MessageId::VanishedDuringRun:
        return Text::tr("The file %1 disappeared during the run; its counterpart %2 is complete").arg(name(0), name(1));
    case MessageId::AppearedDuringRun:
        return Text::tr("The file %1 appeared during the run; it was not replaced").arg(name(0));
    case MessageId::DeletedDuringRun:
        return Text::tr("The file %1 was deleted during the run (by another program); it was not brought back")
            .arg(name(0));
    case MessageId::LinkedDuringRun:
        return Text::tr("The file %1 got another hard link during the run; under it the file would keep the old "
                        "password, so it was left as it was")
            .arg(name(0));
    case MessageId::FolderChanged:
        return Text::tr("The folder %1 changed during the run (swapped or renamed); nothing after it was touched")
            .arg(name(0));
    case MessageId::CannotDelete:
        return Text::tr("Cannot delete the file %1: %2. The file and its counterpart remain on disk")
            .arg(name(0), reasonText(m.cause));
    case MessageId::TemporaryVanished:
        return Text::tr("The temporary file %1 disappeared during the run (another program deleted it); the source "
                        "file is unchanged")
            .arg(name(0));
    case MessageId::NoTemporary:
        return Text::tr("Cannot create a temporary file in %1").arg(name(0));
    case MessageId::TemporaryRefused:
        return Text::tr("Cannot create a temporary file in %1: %2")
            .arg(name(0), systemReason(static_cast<int>(m.count)));
    case MessageId::FileInUse:
        return Text::tr("The file %1 is being worked on by another run of the program").arg(name(0));
    case MessageId::PasswordCharacter:
        return Text::tr("the password has the character %1, which the Windows-1250 code page does not have. Use "
                        "another character; no file was changed")
            .arg(quotedName(m.cause));
    case MessageId::Cancelled:
        return Text::tr("interrupted.");
    case MessageId::UnknownError:
        return Text::tr("Unknown error");
    }
    return Text::tr("Unknown error"); // not an id at all
}

QString errorTextFor(const ErrorReport& error)
{
    if (!error.message)
        return QString::fromStdString(withFullStop(utf8(reasonText(error.text))));
    return QString::fromStdString(withFullStop(utf8(messageText(*error.message))));
}

QString errorWords(const Error& error)
{
    return error.message() ? messageText(*error.message()) : reasonText(error.what());
}

QString kindText(FileType type, KindRole role)
{
    const bool alone = role == KindRole::Alone;
    switch (type) {
    case FileType::Folder:
        return alone ? Text::tr("a folder", "a kind of file, on its own")
                     : Text::tr("a folder", "what a file is instead of a regular file");
    case FileType::Fifo:
        return alone ? Text::tr("a FIFO", "a kind of file, on its own")
                     : Text::tr("a FIFO", "what a file is instead of a regular file");
    case FileType::Socket:
        return alone ? Text::tr("a socket", "a kind of file, on its own")
                     : Text::tr("a socket", "what a file is instead of a regular file");
    case FileType::Device:
        return alone ? Text::tr("a device", "a kind of file, on its own")
                     : Text::tr("a device", "what a file is instead of a regular file");
    case FileType::SymbolicLink:
        return alone ? Text::tr("a symbolic link", "a kind of file, on its own")
                     : Text::tr("a symbolic link", "what a file is instead of a regular file");
    case FileType::Special:
        break;
    }
    return alone ? Text::tr("a special file", "a kind of file, on its own")
                 : Text::tr("a special file", "what a file is instead of a regular file");
}

QString kindText(const ContentKind& kind)
{
    switch (kind.word) {
    case KindWord::Text:
        return Text::tr("text");
    case KindWord::Certificate:
        return Text::tr("certificate");
    case KindWord::Format:
        return QString::fromStdString(kind.format);
    }
    return QString::fromStdString(kind.format);
}

} // namespace morvel::zak
