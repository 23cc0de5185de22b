// Windows-1250 text and byte-string names: what the user types and sees versus what the disk holds.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// The Windows-1250 bytes of `text`, or nothing when some character has no such byte.
// `badChar` receives the first character that has none.
std::optional<std::string> toWindows1250(const QString& text, QString* badChar = nullptr);

// Windows-1250 bytes decoded; the five unassigned bytes show as their C1 code points.
QString fromWindows1250(std::string_view bytes);

bool isValidUtf8(std::string_view bytes) noexcept;

// A file name as the user sees it: UTF-8 when it is valid UTF-8, Windows-1250 otherwise.
QString displayName(std::string_view bytes);

// The bytes of a name that came from the user interface (always UTF-8 on this desktop).
std::string nameBytes(const QString& name);

// Upper-cases exactly the letters a to z; every other byte stays as it is.
std::string upperAscii(std::string s);

// True when the two names are the same ignoring case: ASCII letters always, and every
// letter when both names are valid UTF-8.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

} // namespace morvel
