// The core's messages in the window's words: every message id and kind worded once, in Polish.
#pragma once

#include "core/run/Run.h"
#include "core/text/Error.h"
#include "core/text/Message.h"

#include <QString>

#include <cstdint>
#include <string>

namespace morvel {

// The sentence of `message`, UTF-8, without a closing full stop.
std::string messageText(const Message& message);
// What an error says: its message in words, or else its own text; without a closing full stop.
std::string errorWords(const ErrorReport& error);
std::string errorWords(const Error& error);

// What a file is instead of a regular file, for "… nie jest zwykłym plikiem, lecz …".
std::string fileTypeText(FileType type);
// A kind of file as the window names it: "PDF", "tekst".
std::string kindText(const ContentKind& kind);
// Why the password seems not to fit a file whose name promises `kind`.
QString misfitReason(const ContentKind& kind);
// The Polish form of what follows the number `count`: `one` for 1; `few` for 2–4, 22–24, 32–34, … but
// not 12–14; `many` for the rest (0, 5–21, 25–31, 111–114, …).
const char* polishPlural(std::uint64_t count, const char* one, const char* few, const char* many) noexcept;
// "1 inne dowiązanie twarde", "2 inne dowiązania twarde", "5 innych dowiązań twardych".
std::string otherHardLinks(std::uint64_t count);

// What a run's end means for the files: which entries are done and which files remain. Empty
// for a run that completed.
std::string runSummary(const RunResult& result, const RunList& items);

} // namespace morvel
