// What the core tells the user, as data: an id and the values it needs (names, counts, kinds),
// never words. Each front end words every id once, in one switch per language: the window in
// gui/CoreTexts.cpp, morvel-zak in cli/MessageTexts.cpp (Polish from its translation).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvel {

// After each id: what `Message::names` holds, in order, and the other values it uses.
enum class MessageId {
    // A plan's refusals: nothing has changed.
    SymbolicLink,         // file, its target: a link is never followed
    NotRegular,           // file; fileType
    HardLinksPlain,       // file; count: its other names, under which it would stay unencrypted
    HardLinksOldPassword, // file; count: its other names, under which it would keep the old password
    DestIsSource,         // destination
    DestNotRegular,       // destination
    DestExists,           // destination
    PathTooLong,          // destination: no room beside it for a temporary file
    NameTooLong,          // destination; count: its name's bytes; limit: the most the file system takes
    NoNameBeforeSuffix,   // file: nothing before the last four characters to name its counterpart
    SameFile,             // earlier, later entry
    SameDest,             // earlier, later entry, their destination
    DestIsEarlierSource,  // earlier, later entry
    MadeFromEarlier,      // earlier, later entry
    ReplacesLaterSource,  // earlier, later entry
    // While a run works: other programs changed its files meanwhile.
    ChangedDuringRun,   // file
    ChangedNotReplaced, // file
    ChangedBothKept,    // file, its counterpart
    VanishedDuringRun,  // file, its counterpart
    AppearedDuringRun,  // file
    DeletedDuringRun,   // file rewritten in place that another program deleted; it stays deleted
    LinkedDuringRun,    // file that got another hard link; left as it was
    FolderChanged,      // folder swapped or renamed during the run; nothing after it was touched
    CannotDelete,       // file; cause: why, as the error said it
    TemporaryVanished,  // the temporary file
    NoTemporary,        // folder
    TemporaryRefused,   // folder; count: the system's error number; cause: the error's text as the code gives it
    FileInUse,          // file: another run holds it
    // Before anything is read.
    PasswordCharacter, // cause: the character (UTF-8) that Windows-1250 lacks
    // Not errors of a file.
    Cancelled,    // the user stopped it
    UnknownError, // something was thrown that says nothing of itself
};

// What a file is instead of a regular file.
enum class FileType { Folder, Fifo, Socket, Device, SymbolicLink, Special };

struct Message {
    Message() = default;
    explicit Message(MessageId id, std::vector<std::string> names = {}, std::uint64_t count = 0,
                     FileType fileType = FileType::Special, std::string cause = {})
        : id(id)
        , names(std::move(names))
        , count(count)
        , fileType(fileType)
        , cause(std::move(cause))
    {
    }

    MessageId id = MessageId::UnknownError;
    std::vector<std::string> names; // file names as they are: bytes, unquoted
    std::uint64_t count = 0;
    FileType fileType = FileType::Special;
    std::string cause; // UTF-8
    std::uint64_t limit = 0;

    friend bool operator==(const Message&, const Message&) = default;
};

// A kind of file as a message names it: a format by its own name ("PDF", "PNG"), or one of the
// kinds each language names in its own words.
enum class KindWord { Format, Text, Certificate };

struct ContentKind {
    KindWord word = KindWord::Format;
    std::string format; // Format: its own name; empty: no kind at all

    bool empty() const noexcept { return word == KindWord::Format && format.empty(); }
    friend bool operator==(const ContentKind&, const ContentKind&) = default;
};

} // namespace morvel
