#include "gui/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace morvel::settings {
namespace {

QString read(const QString& key, const QString& shipped)
{
    const QSettings file(filePath(), QSettings::IniFormat);
    return file.value(key, shipped).toString();
}

} // namespace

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
    return read(QStringLiteral("AuthorWebAddress"), QStringLiteral("https://morvel.example.org"));
}

} // namespace morvel::settings
