/*
 * Reads a name as UTF-8 when all of it is valid and as Windows-1250 otherwise. Display, counting
 * and cutting make the same choice, so they agree on what one character is.
 */
#include "core/text/Names.h"

#include "core/text/Windows1250.h"

#include <algorithm>

namespace morvel {

QString displayName(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return fromWindows1250(bytes);
}

std::string nameBytes(const QString& name)
{
    return name.toStdString();
}

std::string upperAscii(std::string s)
{
    for (char& c : s) {
        // Compared by range and not with toupper, so the locale has no say and the bytes of
        // multi-byte characters stay intact.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::size_t characterCount(std::string_view name)
{
    if (!isValidUtf8(name))
        return name.size(); // shown as Windows-1250: one byte, one character
    std::size_t count = 0;
    for (const char c : name)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80; // continuation bytes start no character
    return count;
}

std::string dropLastCharacters(std::string_view name, std::size_t n)
{
    // The min keeps the subtraction from wrapping: an n past the length gives an empty name.
    if (!isValidUtf8(name))
        return std::string(name.substr(0, name.size() - std::min(n, name.size())));
    std::size_t end = name.size();
    // Walks back and counts a character only at its first byte: dropping 1 from "aż" (61 C5 BC)
    // passes BC, counts at C5 and leaves "a".
    while (n > 0 && end > 0) {
        --end;
        if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80)
            --n;
    }
    return std::string(name.substr(0, end));
}

std::string quoted(std::string_view name)
{
    return "„" + displayName(name).toStdString() + "”";
}

} // namespace morvel
