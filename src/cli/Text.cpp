#include "cli/Text.h"

#include "core/text/Format.h"
#include "core/text/Windows1250.h"

#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace morvel::zak {
namespace {

bool g_polish = false;
bool g_asciiQuotes = false;

bool isSet(const char* value)
{
    return value && *value;
}

// The locale of a category, as the C library picks it: LC_ALL, the category's variable, LANG.
const char* localeOf(const char* lcAll, const char* category, const char* lang)
{
    return isSet(lcAll) ? lcAll : isSet(category) ? category : lang;
}

bool isCLocale(const char* name)
{
    return !isSet(name) || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::string_view(name).substr(0, 2) == "C.";
}

// "UTF-8", "utf8", "UTF8" ...
bool codesetIsUtf8(std::string_view codeset)
{
    std::string plain;
    for (const char c : codeset) {
        if (c != '-' && c != '_')
            plain += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return plain == "utf8";
}

void appendHex(std::string& out, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

} // namespace

bool polishMessages(const char* lcAll, const char* lcMessages, const char* lang, const char* language)
{
    const char* chosen = localeOf(lcAll, lcMessages, lang);
    if (isCLocale(chosen))
        return false; // gettext reads no LANGUAGE under C: its texts are the source's
    if (isSet(language)) {
        std::string_view list(language);
        while (!list.empty()) {
            const std::string_view entry = list.substr(0, list.find(':'));
            list.remove_prefix(std::min(list.size(), entry.size() + 1));
            if (entry.substr(0, 2) == "pl")
                return true;
            if (entry.substr(0, 2) == "en" || entry == "C")
                return false;
        }
        return false; // no language of the list has a translation: the source's English
    }
    return chosen[0] == 'p' && chosen[1] == 'l';
}

bool utf8Charset(const char* lcAll, const char* lcCtype, const char* lang)
{
    const char* chosen = localeOf(lcAll, lcCtype, lang);
    if (isSet(chosen) && std::string_view(chosen).substr(0, 2) == "C.")
        return codesetIsUtf8(std::string_view(chosen).substr(2));
    if (isCLocale(chosen))
        return false;
    std::string_view name(chosen);
    name = name.substr(0, name.find('@'));
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos)
        return codesetIsUtf8(name.substr(dot + 1));
    // No codeset in the name: the installed locale's own, if it is installed.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, chosen, locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return false;
    const bool utf8 = codesetIsUtf8(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return utf8;
}

void chooseLanguage()
{
    g_asciiQuotes = !utf8Charset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    g_polish =
        polishMessages(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"), std::getenv("LANGUAGE"));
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
    if (!g_asciiQuotes)
        return text.toStdString();
    QString plain = text;
    for (const char16_t quote : {u'\u201C', u'\u201D', u'\u201E'})
        plain.replace(QChar(quote), QLatin1Char('"'));
    for (const char16_t quote : {u'\u2018', u'\u2019', u'\u201A'})
        plain.replace(QChar(quote), QLatin1Char('\''));
    return plain.toStdString();
}

void printMessage(const QString& text)
{
    std::fprintf(stderr, "morvel-zak: %s\n", utf8(text).c_str());
}

} // namespace morvel::zak
