// Encryption and decryption runs driven from the real window.
#include "support/Eventually.h"
#include "support/WindowFixture.h"

#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Runs encryption and decryption through the real window and checks the dialogs, the folder on
// disk and the window's controls. A test usually writes its sources before createWindow, so that
// the file list shows them, then adds them to the field and presses a button. A finished run
// empties the field and reports a count; a refusal leaves the files alone; a run that stops midway
// keeps the entries and selects the failing one. Disk errors are simulated through faults, which
// are cleared right after the click.
class Runs : public WindowTest {
protected:
    void addAll() { click(BitDodaj()); }
    // The expected text in full, with its runs of spaces and CRLF pairs; first brings its own
    // trailing spaces. For n = 3 the number is followed by three spaces, the wording, an empty
    // line and the folder.
    QString completion(const char* first, int n) const
    {
        return QString::fromUtf8(first) + QString::number(n) + QStringLiteral("   plików w katalogu: \r\n\r\n") +
               QString::fromStdString(work.path());
    }
};

} // namespace

TEST_F(Runs, EncryptThenDecryptRestoresEveryFile)
{
    writeFile(work / "report.txt", "quarterly figures");
    // Made read-only next, which does not keep the run from removing it: unlink needs write
    // permission on the folder, not on the file.
    writeFile(work / "readonly.txt", "locked");
    ::chmod((work / "readonly.txt").c_str(), 0444);
    writeFile(work / "zz.zak", "already once");
    createWindow();
    addAll();
    ASSERT_TRUE(bitSzyfruj()->isEnabled());
    typePassword(QStringLiteral("Hasło"));
    click(bitSzyfruj());

    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], completion("Zakończono kodowanie  ", 3));
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"READONLY.TXT.zak", "REPORT.TXT.zak", "ZZ.ZAK.zak"}));
    // In Windows-1250 ł is the single byte B3, so the key has 5 bytes; in UTF-8 it would have 6
    // and the XOR would come out differently.
    const std::string pw = "Has\xB3o";
    EXPECT_EQ(readFile(work / "REPORT.TXT.zak"), xored("quarterly figures", pw));
    EXPECT_EQ(readFile(work / "ZZ.ZAK.zak"), xored("already once", pw)) << "a .zak entry is transformed again";
    EXPECT_EQ(fieldCount(), 0);
    EXPECT_FALSE(bitSzyfruj()->isEnabled());
    EXPECT_FALSE(bitRozszyfruj()->isEnabled());
    // A finished run puts the default password back, which is why the decryption below types its
    // own again.
    EXPECT_EQ(Edit1()->text(), QStringLiteral("uzo"));
    EXPECT_EQ(FileLb()->itemNames(), listDir(work.path())) << "the list shows the new files";

    addAll();
    // All three entries now end in .zak, which swaps the buttons; the mixed field above had
    // encryption enabled although zz.zak was in it.
    ASSERT_TRUE(bitRozszyfruj()->isEnabled());
    ASSERT_FALSE(bitSzyfruj()->isEnabled());
    typePassword(QStringLiteral("Hasło"));
    click(bitRozszyfruj());
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1], completion("Zakończono rozkodowywanie  ", 3));
    // Decryption cuts the last four characters: REPORT.TXT.zak becomes REPORT.TXT. The lower case
    // of report.txt does not come back.
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"READONLY.TXT", "REPORT.TXT", "ZZ.ZAK"}));
    EXPECT_EQ(readFile(work / "REPORT.TXT"), "quarterly figures");
    EXPECT_EQ(readFile(work / "READONLY.TXT"), "locked");
    EXPECT_EQ(readFile(work / "ZZ.ZAK"), "already once");
}

// The wording stays the same for a single file: the plural follows the 1. No password is typed, so
// the key is the one a new window holds, uzo.
TEST_F(Runs, TheCompletionMessageOfOneFile)
{
    writeFile(work / "one.txt", "1");
    createWindow();
    doubleClickFileItem("one.txt");
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("Zakończono kodowanie  1   plików w katalogu: \r\n\r\n") +
                                       QString::fromStdString(work.path()));
    EXPECT_EQ(readFile(work / "ONE.TXT.zak"), xored("1", "uzo"));
}

TEST_F(Runs, NothingHappensWithoutAPasswordOrEntries)
{
    writeFile(work / "a.txt", "a");
    createWindow();
    // Forced on, because a disabled button ignores clicks and the run's own check for an empty
    // field would not be reached.
    bitSzyfruj()->setEnabled(true);
    click(bitSzyfruj()); // empty field
    addAll();
    typePassword(QString());
    click(bitSzyfruj()); // empty password
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(Edit1()->text(), QString()) << "the box keeps its (empty) text";
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The missing a3 is met when its turn comes, not before the run: a1 and a2 are converted first,
// hence 2 of 5. Unlike a refusal, this resets the password and disables both buttons.
TEST_F(Runs, AFileGoneSinceItWasListedStopsTheRunThereInTheFailedState)
{
    for (const char* n : {"a1", "a2", "a3", "a4", "a5"})
        writeFile(work / n, n);
    createWindow();
    addAll();
    ::unlink((work / "a3").c_str()); // gone after it was listed
    typePassword(QStringLiteral("secret"));
    ASSERT_TRUE(bitSzyfruj()->isEnabled()) << fieldCount();
    ASSERT_EQ(Edit1()->text(), QStringLiteral("secret"));
    click(bitSzyfruj());

    // The entries before it are done, as the summary says; the ones after it are untouched.
    ASSERT_EQ(dialogs.errors,
              QStringList{QStringLiteral("File not found.\nGotowe pliki: 2 z 5; „a3” i następne bez zmian.")})
        << dialogs.messages.join(u'|').toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"A1.zak", "A2.zak", "a4", "a5"}));
    // The finished a1 and a2 keep their entries too, though their files are now A1.zak and A2.zak.
    // Rows count from 0, so row 2 is a3.
    EXPECT_EQ(fieldCount(), 5);
    EXPECT_EQ(fieldCurrentRow(), 2);
    EXPECT_TRUE(fieldRowSelected(2));
    EXPECT_FALSE(bitSzyfruj()->isEnabled());
    EXPECT_FALSE(bitRozszyfruj()->isEnabled());
    EXPECT_EQ(Edit1()->text(), QStringLiteral("uzo"));
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5"}))
        << "the list is not refreshed after a failure";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Runs, ShortDecryptionEntriesAndSelfDestinationsAreRefused)
{
    writeFile(work / "abc", "short name");
    createWindow();
    addAll(); // the bare name ABC: dropping four characters leaves nothing
    // abc does not end in .zak, so the button is forced on to let the short name reach the check.
    bitRozszyfruj()->setEnabled(true);
    click(bitRozszyfruj());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("„abc”"))) << dialogs.errors[0].toStdString();
    EXPECT_EQ(readFile(work / "abc"), "short name");

    // data.zak decrypts to DATA, which becomes a hard link to it: writing the result there would
    // overwrite the source itself.
    writeFile(work / "data.zak", "linked");
    ::link((work / "data.zak").c_str(), (work / "DATA").c_str()); // the destination is the source
    // Both names were made after the window opened, and the double click below needs data.zak in
    // the list.
    FileLb()->refresh();

    click(BitWymazuj());
    doubleClickFileItem("data.zak");
    click(bitRozszyfruj());
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(readFile(work / "data.zak"), "linked");
    // data.zak also has a second hard link, yet the error has to give the closer reason, that the
    // destination is the source.
    EXPECT_TRUE(dialogs.errors[1].contains(QStringLiteral("jest plikiem źródłowym")))
        << dialogs.errors[1].toStdString();
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"DATA", "abc", "data.zak"}));
}

// The password has to convert to Windows-1250 before the run starts. The first letter, п, has no
// byte there and is quoted in the message. The box keeps the text, where a failed run would put
// uzo back.
TEST_F(Runs, APasswordOutsideWindows1250IsRefusedBeforeAnyFileIsTouched)
{
    writeFile(work / "a.txt", "a");
    createWindow();
    addAll();
    typePassword(QStringLiteral("пароль"));
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("п"))) << dialogs.errors[0].toStdString();
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(Edit1()->text(), QStringLiteral("пароль")) << "the user can correct it";
    EXPECT_TRUE(bitSzyfruj()->isEnabled());
}

// A file created with 0666 under a umask of 022 would come out as 0644 and let others read what
// was private; the result must have the source's 0600.
TEST_F(Runs, DestinationsAreNoMoreOpenThanTheirSources)
{
    writeFile(work / "private.txt", "mine");
    ::chmod((work / "private.txt").c_str(), 0600);
    createWindow();
    addAll();
    click(bitSzyfruj());
    EXPECT_EQ(modeOf(work / "PRIVATE.TXT.zak"), 0600u);
}

TEST_F(Runs, AccessKeysStartTheRun)
{
    writeFile(work / "k.txt", "k");
    createWindow();
    addAll();
    QApplication::setActiveWindow(form);
    // Qt matches shortcuts for the active window, so without this wait the key press could go
    // nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
    // The run may start after keyClick has returned, so its message is waited for.
    EXPECT_EVENTUALLY_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(test::exists(work / "K.TXT.zak"));
}

TEST_F(Runs, ASourceThatCannotBeDeletedIsReportedNotCounted)
{
    for (const char* n : {"a1", "a2", "a3"})
        writeFile(work / n, n);
    createWindow();
    addAll();
    // The removal fails once A2.zak is written, so a2 exists in both forms and is left out of the
    // count: 1 of 3, for a1.
    faults::failRemoveOf("a2", EBUSY);
    click(bitSzyfruj());
    // Cleared before the first ASSERT, which leaves the test when it fails and would carry the
    // fault into later tests.
    faults::clear();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("„a2”"))) << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.errors[0].endsWith(
        QStringLiteral("Gotowe pliki: 1 z 3; przy „a2” zostały oba pliki; następne bez zmian.")))
        << dialogs.errors[0].toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(fieldCurrentRow(), 1);
    EXPECT_EQ(fieldCount(), 3);
    EXPECT_EQ(readFile(work / "a2"), "a2") << "both files remain";
    EXPECT_EQ(readFile(work / "A2.zak"), xored("a2", "uzo"));
}

TEST_F(Runs, ADiskThatFailsReadsAsAnIOErrorNotAsAccessDenied)
{
    writeFile(work / "a1", "a1");
    createWindow();
    addAll();
    // 0 lets no write through: the first one fails with EIO.
    faults::failWritesAfter(0, EIO);
    click(bitSzyfruj());
    faults::clear();
    // With no entry finished, the summary is the sentence of a refusal, not a count of 0 of 1.
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Input/output error.\nNic nie zmieniono.")});
    // The unfinished destination must be gone as well, not just the source kept.
    EXPECT_EQ(listDir(work.path()), std::vector<std::string>{"a1"});
}
