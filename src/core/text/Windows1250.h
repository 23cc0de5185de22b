// Windows-1250, the code page of the program's texts and passwords, and UTF-8 validity.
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

} // namespace morvel
