// Which files from outside the window become entries, without a window: the command line's arguments, the
// URLs of a drop, and the message for the refused ones.
#include "gui/IncomingFiles.h"

#include "support/TestFiles.h"

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Returns the path with symbolic links and dot parts resolved by the system. A path that cannot be
// resolved gives an empty string, since building a std::string from the null result would be
// undefined.
std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Lays out one name of each kind the tests need: plain files, a folder, a FIFO, a link to a file
// and a link to a folder. The links are relative, and the FIFO and the links are asserted because
// without them a row would fail for a misleading reason.
class Incoming : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, as each name below is built on it. The temporary folder may itself lie
        // behind a symbolic link, and then the unresolved path would not match the paths the tests
        // expect.
        root = realPath(dir.path());
        ::mkdir((root + "/sub").c_str(), 0755);
        ::mkdir((root + "/folder").c_str(), 0755);
        writeFile(root + "/a.txt", "a");
        writeFile(root + "/sub/b.zak", "b");
        writeFile(root + "/-dash", "d");
        writeFile(root + "/\xBF\xF3\xB3w.bin", "w"); // a Windows-1250 name
        ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0644), 0);
        // The target is written without a folder because the refusal quotes it as stored: „a.txt”,
        // not a full path.
        ASSERT_EQ(::symlink("a.txt", (root + "/link").c_str()), 0);
        // A link in the middle of a path is followed, so through/b.zak becomes sub/b.zak, while a
        // link as the last part is refused.
        ASSERT_EQ(::symlink("sub", (root + "/through").c_str()), 0);
    }

    // Qt cannot remove a name that is not valid UTF-8 with the folder.
    void TearDown() override { ::unlink((root + "/\xBF\xF3\xB3w.bin").c_str()); }

    TempDir dir;
    std::string root; // as the system reports it: what the file list would show
};

} // namespace

TEST_F(Incoming, ArgumentsBecomeFullPathsOrAreRefusedWithTheirReason)
{
    const std::string option = "jest nieznaną opcją; nazwę pliku zaczynającą się od „-” podaj po „--”";
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> paths; // relative to root
        // Name and reason, in the order expected. A leading "@/" stands for root here and in the
        // arguments.
        std::vector<std::pair<std::string, std::string>> refused;
    } cases[] = {
        {{"a.txt"}, {"a.txt"}, {}},
        {{"sub/b.zak", "a.txt"}, {"sub/b.zak", "a.txt"}, {}}, // in the order given
        {{"a.txt", "./a.txt", "sub/../a.txt", "@/a.txt"}, {"a.txt"}, {}},
        {{"through/b.zak"}, {"sub/b.zak"}, {}}, // the folder as the system spells it
        {{"\xBF\xF3\xB3w.bin"}, {"\xBF\xF3\xB3w.bin"}, {}},
        {{"missing.txt", "a.txt/", "missing.txt"},
         {},
         {{"@/missing.txt", "nie istnieje"}, {"@/a.txt/", "nie istnieje"}}},
        {{"folder", "fifo"},
         {},
         {{"@/folder", "jest katalogiem"}, {"@/fifo", "nie jest zwykłym plikiem, lecz potokiem (FIFO)"}}},
        {{"link"}, {}, {{"@/link", "jest dowiązaniem symbolicznym do „a.txt”; podaj plik, na który wskazuje"}}},
        {{""}, {}, {{"", "nie jest nazwą pliku"}}},
        {{"-x", "a.txt", "--verbose"}, {"a.txt"}, {{"-x", option}, {"--verbose", option}}},
        {{"--", "-dash"}, {"-dash"}, {}},
        {{"-", "--", "--"}, {}, {{"@/-", "nie istnieje"}, {"@/--", "nie istnieje"}}}, // a lone "-" is a name
    };
    // Turns "@/a.txt" into root + "/a.txt"; substr(1) drops only the "@" and keeps the slash.
    // Other names pass unchanged, so relative ones still have to be completed by the function
    // under test.
    const auto full = [&](const std::string& name) { return name.rfind("@/", 0) == 0 ? root + name.substr(1) : name; };
    for (const auto& c : cases) {
        std::vector<std::string> arguments;
        for (const std::string& a : c.arguments)
            arguments.push_back(full(a));
        // Relative names are completed from root, handed over as the second argument, so the test
        // need not change the process's directory.
        const IncomingFiles files = filesFromArguments(arguments, root);
        std::vector<std::string> paths;
        for (const std::string& p : c.paths)
            paths.push_back(root + "/" + p);
        // Comparing whole vectors checks order and duplicates too: four spellings of a.txt must
        // leave one path. The first argument labels a failure, so each row needs at least one.
        EXPECT_EQ(files.paths, paths) << c.arguments.front();
        std::vector<std::pair<std::string, std::string>> refused, expected;
        for (const RefusedName& r : files.refused)
            refused.emplace_back(r.name, r.reason);
        for (const auto& [name, reason] : c.refused)
            expected.emplace_back(full(name), reason);
        // A name refused twice is expected once, as missing.txt shows. In the last row the first
        // "--" ends the options and the second is looked up as a file name.
        EXPECT_EQ(refused, expected) << c.arguments.front();
    }
}

TEST_F(Incoming, QtSeesOnlyTheArgumentsBeforeTheFirstDoubleDash)
{
    const struct {
        std::vector<const char*> argv;
        // Includes the program name: "morvel", "a", "--", "-style" gives 2, as counting stops
        // before the double dash.
        int qtCount;
    } cases[] = {
        {{"morvel"}, 1},       {{"morvel", "a.txt", "-style", "fusion"}, 4},    {{"morvel", "a", "--", "-style"}, 2},
        {{"morvel", "--"}, 1}, {{"morvel", "-platform", "xcb", "--", "--"}, 3},
    };
    // Unlike main's argv, the vector has no null pointer after its last entry, so the count passed
    // is the only bound.
    for (const auto& c : cases)
        EXPECT_EQ(qtArgumentCount(static_cast<int>(c.argv.size()), c.argv.data()), c.qtCount) << c.argv.back();
}

TEST(DroppedUrls, OnlyLocalFilesAreTaken)
{
    // Read at run time because it differs between machines; a file URL naming this very machine
    // counts as local.
    const std::string host = QSysInfo::machineHostName().toStdString();
    using Files = std::optional<std::vector<std::string>>;
    const struct {
        std::string uriList;
        // Either the full list of paths or nullopt for the whole drop; there is no partial result.
        Files files;
    } cases[] = {
        {"file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n", Files{{"/tmp/a b.txt", "/tmp/c"}}},
        {"# a comment\r\nfile:/tmp/x\n", Files{{"/tmp/x"}}},
        {"FILE://localhost/tmp/x\r\n", Files{{"/tmp/x"}}},
        {"file://" + host + "/tmp/x\r\n", Files{{"/tmp/x"}}},
        {"file:///tmp/%BF%F3%B3w.bin\r\n", Files{{"/tmp/\xBF\xF3\xB3w.bin"}}}, // bytes, not text
        {"file:///tmp/z%C5%BC\r\n", Files{{"/tmp/z\xC5\xBC"}}},
        {"https://example.org/a.txt\r\n", std::nullopt},
        {"file://elsewhere.example/tmp/a\r\n", std::nullopt},
        {"file:///tmp/a\r\nsftp://host/b\r\n", std::nullopt}, // one remote URL refuses the drag
        {"file:relative\r\n", std::nullopt},
        {"file:///tmp/a%00b\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        QMimeData data;
        // Raw bytes go in under the MIME type, so comment lines, upper-case schemes and percent
        // codes reach localFilesOf exactly as written in the row.
        data.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(c.uriList));
        EXPECT_EQ(localFilesOf(data), c.files) << c.uriList;
    }

    QMimeData fromQt; // how Qt programs put files on a drag
    // The "#" in the second name must come back as part of the path and not be taken for the start
    // of a URL fragment.
    fromQt.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/zażółć gęślą.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/#1"))});
    EXPECT_EQ(localFilesOf(fromQt), (Files{{"/tmp/zażółć gęślą.txt", "/tmp/#1"}}));
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(localFilesOf(text), std::nullopt) << "a path as plain text is no file";
}

TEST(RefusalMessage, NamesEachRefusedNameOnce)
{
    EXPECT_TRUE(refusalMessage({}).isEmpty());
    EXPECT_EQ(refusalMessage({{"/w/brak.txt", "nie istnieje", false}}),
              QStringLiteral("Nie dodano do pola szyfrowania:\n„/w/brak.txt” nie istnieje"));
    // The third field of an entry marks a folder. One marked entry adds the closing hint after a
    // blank line; the case above, with none marked, ends at its last name.
    EXPECT_EQ(refusalMessage({{"/w/a", "nie istnieje", false}, {"/w/Dokumenty", "jest katalogiem", true}}),
              QStringLiteral("Nie dodano do pola szyfrowania:\n„/w/a” nie istnieje\n„/w/Dokumenty” jest katalogiem\n\n"
                             "Pliki katalogu dodaje „Dodaj wszystkie”, gdy katalog jest wybrany przez „Katalog”."));

    std::vector<RefusedName> many;
    for (int i = 0; i < 12; ++i)
        many.push_back({"/w/" + std::to_string(i), "nie istnieje", false});
    const QStringList lines = refusalMessage(many).split(u'\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[10], QStringLiteral("„/w/9” nie istnieje"));
    // Ten of the twelve are named, /w/0 to /w/9, which leaves 2.
    EXPECT_EQ(lines[11], QStringLiteral("… i jeszcze 2"));
}
