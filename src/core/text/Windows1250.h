// Windows-1250, the code page of the program's texts and passwords, and UTF-8 validity.
#pragma once

#include <QString>

#include <cstddef>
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

// The length of the valid UTF-8 sequence of more than one byte that starts at `bytes[i]`, or 0
// (an ASCII byte, a byte that starts none, an overlong form, a surrogate, past U+10FFFF). A
// sequence cut off by the end of `bytes` counts as valid up to there when `cutOffCounts` (the
// beginning of a file, where the next byte was not read), and as invalid otherwise.
std::size_t utf8SequenceAt(std::string_view bytes, std::size_t i, bool cutOffCounts = false) noexcept;

} // namespace morvel
