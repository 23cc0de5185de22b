// Which file names the system's MIME database tells apart by their whole name, and which only by what
// follows their first dot. Part of PasswordCheck: the kinds a name promises are looked up once per
// ending ("x.pdf", "raport.pdf" and "2024.pdf" alike), not once per file, since the database's
// patterns with brackets cost a regular expression on every look-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// What `fileName` (one component) shares with every name the database treats alike: everything from
// its first dot on. None when the part before the dot can matter ("Makefile.am", "README.txt",
// "meson.build", "123.vdr"), when there is no dot, or when the database's patterns cannot be read.
std::optional<std::string> globKey(std::string_view fileName);

// The same for the database's patterns given as the text of a globs2 file (for tests).
std::optional<std::string> globKey(std::string_view fileName, std::string_view globs2);

} // namespace morvel
