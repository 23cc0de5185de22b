// A run from the window acts on exactly the files the user chose: names that differ in case,
// folders that differ in case, counterparts named by characters, files that are not regular,
// and what a killed run left.
#include "support/WindowFixture.h"

#include "core/run/Transform.h"
#include "core/text/Names.h"

#include <QLabel>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Adds two shortcuts to the window fixture. The tests reach the field in two ways: addAll() takes
// the whole listed folder, while BitWymazuj followed by double clicks builds a field of named
// files.
class ChosenFiles : public WindowTest {
protected:
    void choose(const std::string& dir)
    {
        // The answer has to be queued before the menu item is triggered, because the folder dialog
        // is opened and answered inside trigger().
        dialogs.directories.push_back(QString::fromStdString(dir));
        menuItem("mnuDirectory")->trigger();
    }
    void addAll() { click(BitDodaj()); }
};

} // namespace

TEST_F(ChosenFiles, TwoFilesWhoseNamesDifferInCaseAreNeverMixedUp)
{
    // This needs a file system that tells case apart; otherwise the second write would land in the
    // first file.
    writeFile(work / "a.txt", "lower");
    writeFile(work / "A.TXT", "upper");
    createWindow();
    addAll();
    // The field shows names in upper case, so both rows read the same, though one was made from
    // a.txt and the other from A.TXT.
    EXPECT_EQ(fieldTexts(), (QStringList{QStringLiteral("A.TXT"), QStringLiteral("A.TXT")}));
    click(bitSzyfruj());
    // Both entries would be written to A.TXT.zak. The clash is found before either file is
    // processed, so there is one error for the whole run and no closing message.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("dają ten sam plik docelowy")))
        << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.errors[0].endsWith(QStringLiteral("Nic nie zmieniono."))) << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(readFile(work / "a.txt"), "lower");
    EXPECT_EQ(readFile(work / "A.TXT"), "upper");
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"A.TXT", "a.txt"}));

    // One at a time, each is its own file.
    click(BitWymazuj());
    // With the field cleared, only a.txt is chosen. Its row reads A.TXT, which is also the name of
    // the other file on disk, so a run that opened the shown text would encrypt the wrong one.
    doubleClickFileItem("a.txt");
    click(bitSzyfruj());
    // The counterpart takes the upper-case name, but its content must come from "lower". The
    // untyped password is the default "uzo".
    EXPECT_EQ(readFile(work / "A.TXT.zak"), xored("lower", "uzo"));
    EXPECT_EQ(readFile(work / "A.TXT"), "upper");
}

TEST_F(ChosenFiles, TheChosenFolderIsTheOneUsedNotAnotherSpelling)
{
    ::mkdir((work / "x").c_str(), 0755);
    ::mkdir((work / "X").c_str(), 0755);
    // Both folders hold a file of the same name with different content, so the content tells which
    // folder was read.
    writeFile(work / "x/file.txt", "small x");
    writeFile(work / "X/file.txt", "capital X");
    createWindow();
    choose(work / "X");
    EXPECT_EQ(FileLb()->directory(), work / "X");
    // The step from X to x matters: a comparison that ignored case would see no change and leave
    // the list on X.
    choose(work / "x");
    EXPECT_EQ(FileLb()->directory(), work / "x") << "another spelling is another folder";
    EXPECT_EQ(TForm1::labelPath(Label1()), work / "x");
    doubleClickFileItem("file.txt");
    // The whole path is upper-cased for display, folder included, so the row seems to point into
    // X. The run must still read and write in x, as the checks below show.
    EXPECT_EQ(fieldTexts(), QStringList{QString::fromStdString(upperAscii(work / "x/file.txt"))});
    click(bitSzyfruj());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    EXPECT_EQ(listDir(work / "x"), std::vector<std::string>{"FILE.TXT.zak"});
    EXPECT_EQ(readFile(work / "x/FILE.TXT.zak"), xored("small x", "uzo"));
    EXPECT_EQ(readFile(work / "X/file.txt"), "capital X");
}

TEST_F(ChosenFiles, AnOlderCounterpartBesideItsPlainFileIsKept)
{
    // The first entry, A, has no .zak extension, so the run encrypts everything in the field,
    // including a.zak, which is encrypted already.
    writeFile(work / "a", "plain a");
    writeFile(work / "a.zak", xored("older a", "uzo"));
    createWindow();
    addAll();
    click(bitSzyfruj());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // A becomes A.zak, and A.ZAK becomes A.ZAK.zak. The two targets differ, so the older
    // counterpart is not overwritten by the new one.
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"A.ZAK.zak", "A.zak"}));
    // Both originals come back through the transform.
    EXPECT_EQ(xored(readFile(work / "A.zak"), "uzo"), "plain a");
    // Two passes are needed here: a.zak was encrypted once before the test and once more by the
    // run.
    EXPECT_EQ(xored(xored(readFile(work / "A.ZAK.zak"), "uzo"), "uzo"), "older a");
}

TEST_F(ChosenFiles, DecryptionDropsFourCharactersNeverFourBytes)
{
    // A.ZAK sorts before ABćD, so it is the first entry and makes the window offer decryption for
    // both files.
    writeFile(work / "a.zak", "1");
    // Taking four bytes off this name would leave "a"; taking four characters off would leave
    // nothing.
    writeFile(work / "abćd", "2"); // four characters, five bytes
    createWindow();
    addAll();
    ASSERT_TRUE(bitRozszyfruj()->isEnabled());
    click(bitRozszyfruj());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("„abćd”"))) << dialogs.errors[0].toStdString();
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"a.zak", "abćd"})) << "nothing changed";

    // The file is written after the window has read the folder, so the list must be refreshed
    // before the new name can be double-clicked.
    writeFile(work / "zażółć", "3");
    click(BitWymazuj());
    FileLb()->refresh();
    doubleClickFileItem("zażółć");
    // The only entry does not end in .zak, so the window would offer encryption. The button is
    // forced on to reach the run's own refusal.
    bitRozszyfruj()->setEnabled(true);
    click(bitRozszyfruj());
    // A name without ".zak" is no encrypted file: refused whole, before any character is dropped.
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors[1].contains(QStringLiteral("zażółć”: to nie jest plik zaszyfrowany")))
        << dialogs.errors[1].toStdString();
    EXPECT_EQ(readFile(work / "zażółć"), "3");
    // The entry reads ZAżółć, six characters. Dropping the last four would have left ZA, so a file
    // of that name would show that the run cut the name without looking at it.
    EXPECT_FALSE(exists(work / "ZA"));
}

TEST_F(ChosenFiles, FilesThatAreNotRegularAreRefusedWithoutBlocking)
{
    writeFile(work / "plain", "p");
    // Opening a pipe for reading waits until some process opens it for writing. Nobody does here,
    // so a run that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((work / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("plain", (work / "shortcut").c_str()), 0);
    createWindow();
    for (const char* name : {"pipe", "shortcut"}) {
        click(BitWymazuj());
        // A regular file goes in with each odd one to show that the run is refused whole. PIPE
        // sorts before PLAIN and SHORTCUT after it, so the bad entry is met both first and last.
        doubleClickFileItem("plain");
        doubleClickFileItem(name);
        click(bitSzyfruj());
        ASSERT_FALSE(dialogs.errors.isEmpty()) << name;
        EXPECT_TRUE(dialogs.errors.last().contains(QString::fromUtf8(name))) << dialogs.errors.last().toStdString();
        EXPECT_EQ(readFile(work / "plain"), "p") << "refused before anything changed";
    }
    // The loop ends with the shortcut, so the last error is the one about the link, and it names
    // the link's target.
    EXPECT_TRUE(dialogs.errors.last().contains(QStringLiteral("dowiązaniem symbolicznym do „plain”")));
    struct stat st;
    // lstat looks at the entry itself and does not follow links, so this proves that the pipe is
    // still a pipe.
    EXPECT_EQ(::lstat((work / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ChosenFiles, TemporariesAreNeverListedAndLeftoversGoAtTheNextRun)
{
    writeFile(work / "a", "a");
    // Left by a killed run while it made a.zak: its source is still there, so it goes.
    writeFile(work / ".a.zak.morvel-tmp.Xy12Zz", "left by a killed run");
    // A leading dot alone does not make a file a temporary: this one must be listed and must
    // survive the cleaning.
    writeFile(work / ".hidden", "a user's hidden file");
    createWindow();
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{".hidden", "a"}));
    addAll();
    EXPECT_EQ(fieldCount(), 2);
    // addAll() took .hidden as well; the field is rebuilt with just "a" so that the run leaves the
    // hidden file alone.
    click(BitWymazuj());
    doubleClickFileItem("a");
    click(bitSzyfruj());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    // The leftover was made for a.zak while this run writes A.zak, and it is removed all the same.
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{".hidden", "A.zak"}));
}
