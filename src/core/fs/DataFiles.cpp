#include "core/fs/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace morvel {

QString findDataFile(const QString& name, const QString& programDir)
{
    const QDir dir(programDir);
    const QString beside = QDir::cleanPath(dir.filePath(name));
    if (QFileInfo(beside).isFile())
        return beside;
    // The install rules put the program in <prefix>/bin and its data in <prefix>/share/morvel.
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral("../share/morvel/") + name));
    if (QFileInfo(installed).isFile())
        return installed;
    return beside;
}

QString findDataFile(const QString& name)
{
    return findDataFile(name, QCoreApplication::applicationDirPath());
}

} // namespace morvel
