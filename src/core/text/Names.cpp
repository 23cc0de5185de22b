#include "core/text/Names.h"

#include "core/text/Windows1250.h"

namespace morvel {
namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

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
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() == b.size()) {
        bool equal = true;
        for (std::size_t i = 0; i < a.size() && equal; ++i)
            equal = asciiLower(a[i]) == asciiLower(b[i]);
        if (equal)
            return true;
    }
    // Non-ASCII letters compare by their meaning only when both names are text.
    bool ascii = true;
    for (const char c : a)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii || !isValidUtf8(a) || !isValidUtf8(b))
        return false;
    return displayName(a).compare(displayName(b), Qt::CaseInsensitive) == 0;
}

std::string quoted(std::string_view name)
{
    return "„" + displayName(name).toStdString() + "”";
}

} // namespace morvel
