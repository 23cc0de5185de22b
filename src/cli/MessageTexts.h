// The core's messages in morvel-zak's words: every message id and kind worded once, in English,
// shown in Polish through the translation. An error without a message is shown as the core wrote it.
#pragma once

#include "core/text/Error.h"
#include "core/text/Message.h"

#include <QString>

namespace morvel::zak {

// The sentence of `message`, without a closing full stop.
QString messageText(const Message& message);
// The error's text for a message, ended by a full stop where the error box would add one.
QString errorTextFor(const ErrorReport& error);
// What an error says, as it is: its message in words, or else its own text.
QString errorWords(const Error& error);

// What a file is instead of a regular file: "a folder", "a FIFO", "a symbolic link".
// How a file that is not a regular one is named: as what it is in a sentence ("… is not a regular
// file but a FIFO", where Polish takes another case), or on its own ("passed over x: a FIFO").
enum class KindRole { Predicate, Alone };
QString kindText(FileType type, KindRole role = KindRole::Predicate);
// A kind of content as a message names it: "PDF", "text".
QString kindText(const ContentKind& kind);

} // namespace morvel::zak
