#include "cli/Text.h"

#include "core/text/Format.h"
#include "core/text/Windows1250.h"

#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace morvel::zak {
namespace {

bool g_polish = false;

bool isSet(const char* value)
{
    return value && *value;
}

void appendHex(std::string& out, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

} // namespace

bool polishLocale(const char* lcAll, const char* lcMessages, const char* lang) noexcept
{
    const char* chosen = isSet(lcAll) ? lcAll : isSet(lcMessages) ? lcMessages : lang;
    return isSet(chosen) && chosen[0] == 'p' && chosen[1] == 'l';
}

void chooseLanguage()
{
    g_polish = polishLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    if (!g_polish)
        return; // English is the source
    static QTranslator translator;
    // Built into the program (see CMakeLists.txt), so a build tree speaks Polish too.
    if (translator.load(QStringLiteral(":/i18n/morvel-zak_pl.qm")))
        QCoreApplication::installTranslator(&translator);
}

std::string escapeControls(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\')
                out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = c < 0x80 ? 0 : utf8SequenceAt(bytes, i);
        // U+0080..U+009F (C2 80..C2 9F) are controls too: some terminals act on them.
        const bool c1 =
            length == 2 && i + 1 < bytes.size() && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
        if (length > 0 && !c1) {
            out.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
        case 0x00:
            out += "\\0";
            break;
        case 0x07:
            out += "\\a";
            break;
        case 0x08:
            out += "\\b";
            break;
        case 0x09:
            out += "\\t";
            break;
        case 0x0A:
            out += "\\n";
            break;
        case 0x0B:
            out += "\\v";
            break;
        case 0x0C:
            out += "\\f";
            break;
        case 0x0D:
            out += "\\r";
            break;
        case 0x1B:
            out += "\\e";
            break;
        default:
            appendHex(out, c);
            if (c1) {
                appendHex(out, static_cast<unsigned char>(bytes[i + 1]));
                ++i;
            }
        }
        ++i;
    }
    return out;
}

QString quotedName(std::string_view name)
{
    //: A file name in a message, in the language's quotation marks.
    return Text::tr("“%1”").arg(QString::fromStdString(escapeControls(name)));
}

QString coreText(std::string_view text)
{
    return QString::fromStdString(escapeControls(text));
}

std::string sizeText(std::uint64_t bytes)
{
    std::string text = formatBytes(bytes); // the Polish way: a decimal comma
    if (!g_polish)
        std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

void printMessage(const QString& text)
{
    std::fprintf(stderr, "morvel-zak: %s\n", utf8(text).c_str());
}

} // namespace morvel::zak
