// Where the program's data files (the help text) are: beside the program, or in the installed data folder.
#pragma once

#include <QString>

namespace morvel {

// `name` in `programDir` when that file exists, else in the installed data folder
// (<prefix>/share/morvel for a program in <prefix>/bin) when it exists there,
// else the path in `programDir` (so a missing file is reported where a build tree keeps it).
QString findDataFile(const QString& name, const QString& programDir);

// The same for the running program, whose folder is QCoreApplication::applicationDirPath().
QString findDataFile(const QString& name);

} // namespace morvel
