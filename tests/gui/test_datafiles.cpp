/*
 * Checks the order in which findDataFile looks for a data file: a regular file beside the program
 * wins, then one in share/morvel next to the program's folder, and if neither exists the path
 * beside the program is returned. The first test builds a small installed tree for each case and
 * passes the program's folder in. The second leaves the folder out and moves the process to a
 * decoy folder, to show that the current directory plays no part.
 */
#include "core/fs/DataFiles.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace morvel;
using morvel::test::TempDir;

namespace {

enum class Is { Missing, File, Folder };

// Missing creates nothing. A failed ASSERT here leaves only this helper, not the calling test,
// which would go on to its own checks.
void make(const std::string& path, Is what)
{
    if (what == Is::File) {
        test::writeFile(path, "{\\rtf1 pomoc}");
    } else if (what == Is::Folder) {
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
    }
}

} // namespace

// An installed tree: <prefix>/bin holds the program, <prefix>/share/morvel its data.
TEST(DataFiles, BesideTheProgramFirstThenTheInstalledDataFolder)
{
    struct Case {
        const char* what;
        Is beside;
        Is installed;
        const char* expected; // relative to the prefix
    } const cases[] = {
        {"both present", Is::File, Is::File, "bin/Morvel.rtf"},
        {"installed only", Is::Missing, Is::File, "share/morvel/Morvel.rtf"},
        {"a folder of that name beside is no file", Is::Folder, Is::File, "share/morvel/Morvel.rtf"},
        {"neither: the path beside the program", Is::Missing, Is::Missing, "bin/Morvel.rtf"},
        {"a folder in the data folder is no file", Is::Missing, Is::Folder, "bin/Morvel.rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case keeps one case's files from being found by the next.
        TempDir prefix;
        ASSERT_EQ(::mkdir((prefix / "bin").c_str(), 0755), 0);
        // mkdir makes a single level, so share must exist before share/morvel.
        ASSERT_EQ(::mkdir((prefix / "share").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((prefix / "share/morvel").c_str(), 0755), 0);
        make(prefix / "bin/Morvel.rtf", c.beside);
        make(prefix / "share/morvel/Morvel.rtf", c.installed);

        const QString bin = QString::fromStdString(prefix / "bin");
        // The lookup climbs from bin to its sibling share, so "bin" and "bin/" must lead to the
        // same parent and give the same text, without a doubled slash.
        EXPECT_EQ(findDataFile(QStringLiteral("Morvel.rtf"), bin).toStdString(), prefix / c.expected);
        // The same with the trailing slash some callers leave on a folder.
        EXPECT_EQ(findDataFile(QStringLiteral("Morvel.rtf"), bin + QLatin1Char('/')).toStdString(),
                  prefix / c.expected);
    }
}

TEST(DataFiles, TheRunningProgramLooksInItsOwnFolderNotTheCurrentOne)
{
    TempDir cwd;
    // A decoy: a lookup relative to the current directory would find this file.
    test::writeFile(cwd / "Morvel.rtf", "{\\rtf1 obca}");
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(cwd.path())));
    const QString found = findDataFile(QStringLiteral("Morvel.rtf"));
    // The old directory is restored before the checks, so a failure cannot leave later tests in a
    // folder that is deleted when this test ends.
    QDir::setCurrent(saved);
    EXPECT_EQ(found.toStdString(),
              (QCoreApplication::applicationDirPath() + QStringLiteral("/Morvel.rtf")).toStdString());
}
