// Working directory, file list and the encryption field, driven from the real window.
#include "support/WindowFixture.h"

#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"
#include "core/text/Windows1250.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Works the window through menu items, clicks and keys, and reads the result back from the
// widgets, the disk and the recording dialogs. A test lays out its files first, then creates the
// window, since the file list reads the folder when it is opened or chosen. Names travel from the
// file list into the encryption field, where they are upper-cased and sorted, and the first entry
// then decides which of the two buttons is enabled. The answers of the folder chooser are queued
// before the menu item that asks for them, so their order in the queue matters.
class Field : public WindowTest {
protected:
    std::string sub(const std::string& name)
    {
        const std::string path = work / name;
        ::mkdir(path.c_str(), 0755);
        return path;
    }
    void choose(const std::string& dir)
    {
        dialogs.directories.push_back(QString::fromStdString(dir));
        menuItem("mnuDirectory")->trigger();
    }
    std::string upper(const std::string& s) { return upperAscii(s); }
};

} // namespace

TEST_F(Field, ChoosingADirectoryListsItAndMakesItCurrent)
{
    const std::string one = sub("one"), two = sub("two");
    writeFile(one + "/x.txt", "x");
    writeFile(two + "/y.txt", "y");
    ::mkdir((two + "/inner").c_str(), 0755);
    writeFile(two + "/.secret", "s");
    writeFile(two + "/ro", "r");
    ::chmod((two + "/ro").c_str(), 0444);
    createWindow();

    dialogs.directories.push_back(std::nullopt); // cancelled: nothing changes
    menuItem("mnuDirectory")->trigger();
    EXPECT_EQ(Label1()->text(), QString::fromStdString(work.path()));
    EXPECT_EQ(currentDir(), work.path());

    choose(one);
    EXPECT_EQ(Label1()->text(), QString::fromStdString(one));
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{"x.txt"}));
    EXPECT_EQ(currentDir(), one);
    choose(two);
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{".secret", "ro", "y.txt"}))
        << "hidden and read-only files, never folders";
    choose(two);
    // Four openings are recorded: the cancelled one, one, two and two again. The value noted is
    // what was offered before the answer, so the first two are empty (a cancel sets nothing) and
    // the last two are one and two.
    EXPECT_EQ(dialogs.preselected,
              (QStringList{QString(), QString(), QString::fromStdString(one), QString::fromStdString(two)}))
        << "each opening offers the folder chosen last";
}

TEST_F(Field, AVanishedDirectoryRaisesAndKeepsTheList)
{
    const std::string gone = sub("gone");
    writeFile(gone + "/f", "f");
    createWindow();
    // The folder has to be listed while it still exists, so that the failed refresh below has an
    // old list to keep.
    choose(gone);
    ::unlink((gone + "/f").c_str());
    ::rmdir(gone.c_str());
    // Called directly, refresh lets the error out to its caller with code 3. The choice through
    // the menu further down meets the same missing folder, but there the window turns the error
    // into a message.
    EXPECT_EQ(ioCodeOf([&] { FileLb()->refresh(); }), 3) << "Invalid filename";
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{"f"}));
    choose(gone);
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Invalid filename.")});
}

TEST_F(Field, DoubleClickAndEnterAddTheUpperCasedPathOnce)
{
    writeFile(work / "b.txt", "b");
    writeFile(work / "a.txt", "a");
    createWindow();

    pressEnterInFileList(); // nothing selected yet
    EXPECT_EQ(fieldCount(), 0);

    // b.txt goes in before a.txt, yet the entries are expected with a.txt first: the field sorts
    // and does not keep the order of adding. That is why b.txt is found at row 1 below.
    doubleClickFileItem("b.txt");
    clickFileItem("a.txt");
    pressEnterInFileList();
    // The whole path is upper-cased, folders included, so the expected value goes through the same
    // folding.
    EXPECT_EQ(fieldEntries(), (std::vector<std::string>{upper(work / "a.txt"), upper(work / "b.txt")}));
    EXPECT_EQ(selectedFieldTexts().size(), 0) << "a new entry is not selected";
    EXPECT_TRUE(bitSzyfruj()->isEnabled());

    // Adding a file the field already has makes its row current and selected, which a new entry
    // does not get.
    doubleClickFileItem("b.txt");
    EXPECT_EQ(fieldCount(), 2) << "never twice";
    EXPECT_EQ(fieldCurrentRow(), 1);
    EXPECT_TRUE(fieldRowSelected(1));
}

TEST_F(Field, AddAllReplacesTheFieldWithBareNames)
{
    writeFile(work / "żółw.txt", "t");
    writeFile(work / "report.txt", "r");
    createWindow();
    // Puts a full path in the field first, so that the bare names expected next prove a
    // replacement and not an addition.
    doubleClickFileItem("report.txt");
    click(BitDodaj());
    // Folding touches ASCII letters alone: in żółw just the w changes, which gives żółW.TXT.
    EXPECT_EQ(fieldEntries(), (std::vector<std::string>{"REPORT.TXT", "żółW.TXT"}));
    doubleClickFileItem("report.txt");
    EXPECT_EQ(fieldCount(), 3) << "a bare name and a full path may stand together";

    const std::string empty = sub("empty");
    choose(empty);
    // Sets the buttons against what the text files gave them. Both an update for a text file and a
    // disabling of the two buttons would then show in the checks after the add.
    bitSzyfruj()->setEnabled(false);
    bitRozszyfruj()->setEnabled(true);
    menuItem("mnuAddAll")->trigger();
    EXPECT_EQ(fieldCount(), 0);
    EXPECT_FALSE(bitSzyfruj()->isEnabled()) << "an empty list leaves the buttons as they were";
    EXPECT_TRUE(bitRozszyfruj()->isEnabled());
}

TEST_F(Field, TheFieldSortsAsAPolishReaderExpects)
{
    for (const char* n : {"zeta", "łódź", "lato", "ala", "źródło", "żaba", "ćma", "cel", "ąb", "b"})
        writeFile(work / n, n);
    createWindow();
    click(BitDodaj());
    // Accented letters sort straight after their base letter: ą between A and B, ć after CEL, ł
    // after LATO, ź before ż after ZETA. Plain byte order would push them all behind ZETA, since
    // their UTF-8 bytes are above those of the ASCII letters.
    EXPECT_EQ(fieldTexts(),
              (QStringList{QStringLiteral("ALA"), QStringLiteral("ąB"), QStringLiteral("B"), QStringLiteral("CEL"),
                           QStringLiteral("ćMA"), QStringLiteral("LATO"), QStringLiteral("łóDź"),
                           QStringLiteral("ZETA"), QStringLiteral("źRóDłO"), QStringLiteral("żABA")}));
}

TEST_F(Field, WithdrawSelectsTheNextEntryOrTheNewLast)
{
    for (const char* n : {"a", "b", "c", "d"})
        writeFile(work / n, n);
    createWindow();
    click(BitDodaj());
    const bool encrypt = bitSzyfruj()->isEnabled();

    click(BitWycofaj()); // nothing selected: nothing happens
    EXPECT_EQ(fieldCount(), 4);

    // Row 1 of A, B, C, D is B. Once it is gone C moves up into row 1 and takes the selection.
    selectFieldRow(1);
    click(BitWycofaj());
    EXPECT_EQ(fieldTexts(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(selectedFieldTexts().value(0), QStringLiteral("C"));

    // D in row 2 is the last entry, so there is no next one and the selection falls back to C, the
    // new last. The menu item follows the same rule as the button.
    selectFieldRow(2);
    menuItem("mnuRecall")->trigger();
    EXPECT_EQ(selectedFieldTexts().value(0), QStringLiteral("C"));

    // The first click removes A and selects C, so the second click has an entry to remove without
    // another selection.
    selectFieldRow(0);
    click(BitWycofaj());
    click(BitWycofaj());
    EXPECT_EQ(fieldCount(), 0);
    EXPECT_TRUE(selectedFieldTexts().isEmpty());
    EXPECT_EQ(bitSzyfruj()->isEnabled(), encrypt) << "withdraw leaves the buttons alone";
}

TEST_F(Field, ClearEmptiesTheFieldAndDisablesBoth)
{
    writeFile(work / "a", "a");
    createWindow();
    // A file without an extension enables the encrypt button, so there is something for the
    // clearing to disable.
    click(BitDodaj());
    click(BitWymazuj());
    EXPECT_EQ(fieldCount(), 0);
    EXPECT_FALSE(bitSzyfruj()->isEnabled());
    EXPECT_FALSE(bitRozszyfruj()->isEnabled());
}

TEST_F(Field, TheFirstEntrysExtensionChoosesTheButton)
{
    // What counts is the part after the last dot of the first sorted entry, compared whole and
    // without regard to case: a.txt.zak and a.ZAK decrypt, while .zakx and .za do not. A .zak file
    // in second place has no say.
    const struct {
        std::vector<const char*> files;
        bool decrypt;
    } cases[] = {
        {{"a.txt.zak", "b.txt"}, true},
        {{"a.txt", "b.txt.zak"}, false},
        {{"a.zakx"}, false},
        {{"a.za"}, false},
        {{"a.ZAK"}, true},
        {{"noext"}, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* f : c.files)
            writeFile(dir / f, f);
        // One window serves all cases, so the buttons must also switch back from the state the
        // case before left.
        if (!form)
            createWindow();
        choose(dir.path());
        click(BitDodaj());
        EXPECT_EQ(bitRozszyfruj()->isEnabled(), c.decrypt) << c.files[0];
        EXPECT_EQ(bitSzyfruj()->isEnabled(), !c.decrypt) << c.files[0];
        // Leaves the case's folder before dir goes out of scope, so that the window does not stay
        // in it.
        choose(work.path());
    }
    // A folder named X.ZAK holding a file without an extension: the dot is not in the name.
    const std::string x = sub("x.zak");
    writeFile(x + "/plain", "p");
    choose(x);
    // A double-click adds the full path, which ends in X.ZAK/PLAIN. A search for the last dot over
    // the whole path would find the one in the folder's name.
    doubleClickFileItem("plain");
    EXPECT_TRUE(bitSzyfruj()->isEnabled());
    EXPECT_FALSE(bitRozszyfruj()->isEnabled());
}

TEST_F(Field, OpeningAnEntryAsksTheDesktopOnlyForAnExistingFile)
{
    writeFile(work / "doc.txt", "d");
    writeFile(work / "gone.txt", "g");
    createWindow();
    click(BitDodaj());
    doubleClickFieldItem(0);
    // The entry reads DOC.TXT, but the desktop gets doc.txt: an entry keeps the real path beside
    // its upper-cased text, and on a case-sensitive disk only that path finds the file.
    EXPECT_EQ(dialogs.opened, QStringList{QString::fromStdString(work / "doc.txt")});
    ::unlink((work / "gone.txt").c_str());
    doubleClickFieldItem(1);
    EXPECT_EQ(dialogs.opened.size(), 1);
}

TEST_F(Field, APressOnASelectedFileKeepsTheSelection)
{
    for (const char* n : {"a", "b", "c"})
        writeFile(work / n, n);
    createWindow();
    clickFileItem("a");
    // Shift extends the selection from a to c, which takes in b.
    clickFileItem("c", Qt::ShiftModifier);
    EXPECT_EQ(FileLb()->selectedCount(), 3);
    clickFileItem("b");
    EXPECT_EQ(FileLb()->selectedCount(), 3) << "a plain click on a selected item prepares a drag";
    clickFileItem("b", Qt::ControlModifier);
    EXPECT_EQ(FileLb()->selectedCount(), 3) << "Ctrl does not deselect";
    // The selection stays at three files, but the current item still follows the click to b.
    EXPECT_EQ(FileLb()->currentFilePath(), work / "b");
}

TEST_F(Field, TheWholeCycleFromTheWindow)
{
    const std::string dir = sub("docs");
    writeFile(dir + "/report.txt", "roczne sprawozdanie");
    writeFile(dir + "/żółw.txt", "żółw");
    writeFile(dir + "/\xBF\xF3\xB3w.bin", "not UTF-8"); // a Windows-1250 name
    createWindow();
    choose(dir);
    click(BitDodaj());
    typePassword(QStringLiteral("tajne"));
    click(bitSzyfruj());
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    // The new names are built from the upper-cased entries and the sources are gone. The order is
    // by bytes: R is 0x52, the Windows-1250 name starts with 0xBF and the UTF-8 ż with 0xC5.
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"REPORT.TXT.zak", "\xBF\xF3\xB3W.BIN.zak", "żółW.TXT.zak"}));

    // Add all takes what the file list shows, so this also needs the list to have picked up the
    // .zak files after the run.
    click(BitDodaj());
    typePassword(QStringLiteral("tajne"));
    click(bitRozszyfruj());
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    // Decrypting takes off .zak and leaves the upper-cased name; the original case does not come
    // back.
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"REPORT.TXT", "\xBF\xF3\xB3W.BIN", "żółW.TXT"}));
    EXPECT_EQ(readFile(dir + "/REPORT.TXT"), "roczne sprawozdanie");
    EXPECT_EQ(readFile(dir + "/żółW.TXT"), "żółw");
    EXPECT_EQ(fieldCount(), 0);
}
