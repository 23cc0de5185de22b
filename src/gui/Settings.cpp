/*
 * Looks up each setting in the INI file's text and falls back to a shipped value. The getters go
 * through read, which loads the whole file and hands it to iniValue; that scans line by line and
 * passes quoted values to unquoted. Nothing is kept between calls.
 */
#include "gui/Settings.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace morvel::settings {
namespace {

// QSettings would split a value at its commas; every value here is one text.
QString read(const QString& key, const QString& shipped)
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return shipped;
    // Only an absent key gets the shipped value: "AuthorName=" with nothing after it yields an
    // empty text.
    return iniValue(file.readAll(), key).value_or(shipped);
}

QString unquoted(QStringView quoted)
{
    QString out;
    out.reserve(quoted.size());
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        // Skips the backslash so that the character after it is copied; before other characters,
        // or at the end, a backslash stays.
        if (quoted[i] == u'\\' && i + 1 < quoted.size() && (quoted[i + 1] == u'"' || quoted[i + 1] == u'\\'))
            ++i;
        out += quoted[i];
    }
    return out;
}

} // namespace

std::optional<QString> iniValue(const QByteArray& text, const QString& key)
{
    QString all = QString::fromUtf8(text);
    // A byte order mark would stick to the first line, and its key or section name would not
    // match.
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    std::optional<QString> found;
    bool inGeneral = true;
    for (QStringView line : QStringView(all).split(u'\n')) {
        line = line.trimmed(); // also a Windows line end's \r
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGeneral = line.compare(u"[General]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Splits at the first "=", so "a=b=c" gives "b=c" for key a. Key names are case-sensitive,
        // unlike the section name.
        if (!inGeneral || eq < 0 || line.left(eq).trimmed() != key)
            continue;
        const QStringView value = line.mid(eq + 1).trimmed();
        // The size check keeps a lone quote, which both starts and ends the value, from counting
        // as a pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            found = unquoted(value.mid(1, value.size() - 2));
        else
            found = value.toString();
    }
    return found;
}

QString filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Morvel/Morvel.ini");
}

QString defaultPassword()
{
    return read(QStringLiteral("DefaultPassword"), QStringLiteral("uzo"));
}

QString authorName()
{
    return read(QStringLiteral("AuthorName"), QStringLiteral("Zespół Morvel"));
}

QString authorWebAddress()
{
    return read(QStringLiteral("AuthorWebAddress"), QString());
}

} // namespace morvel::settings
