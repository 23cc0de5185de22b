// File names as byte strings: how the user sees them, how the field spells them, how
// messages quote them.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace morvel {

// A file name as the user sees it: UTF-8 when it is valid UTF-8, Windows-1250 otherwise.
QString displayName(std::string_view bytes);

// The bytes of a name that came from the user interface (always UTF-8 on this desktop).
std::string nameBytes(const QString& name);

// Upper-cases exactly the letters a to z; every other byte stays as it is.
std::string upperAscii(std::string s);

// How many characters the user sees in `name` (see displayName).
std::size_t characterCount(std::string_view name);
// `name` without its last `n` characters as the user sees them; never cuts a character.
std::string dropLastCharacters(std::string_view name, std::size_t n);

// A name in Polish quotation marks for messages: „name”.
std::string quoted(std::string_view name);

} // namespace morvel
