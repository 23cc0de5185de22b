// Deleting and renaming any file from the Edit menu.
#include "support/WindowFixture.h"

#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "gui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Drives the window's commands for deleting and renaming an arbitrary file, then the file dialogs
// themselves. The fixture tests queue the answers a user would give in `openNames` and
// `saveNames`, trigger a menu item, and then compare the disk, the recorded errors, the file list
// and the encryption field. A successful command re-reads the list and empties the field, while a
// cancelled or failed one leaves both alone, so these tests fill the field first wherever that
// matters. The dialog tests at the end use no fixture: they convert filter strings and operate
// real Qt dialogs from a timer.
class Utilities : public WindowTest {
protected:
    // A field with entries and Encrypt enabled, to see both commands clear it.
    void fillField()
    {
        // Nothing is selected at this point, and the button then adds every listed file: one
        // listed file gives a count of 1, two give 2.
        click(BitDodaj());
        // A fatal assertion in a helper returns from the helper only; the calling test goes on.
        ASSERT_GT(fieldCount(), 0);
    }
    // An empty field must also disable both run buttons, since there is nothing left to work on.
    void expectFieldCleared()
    {
        EXPECT_EQ(fieldCount(), 0);
        EXPECT_FALSE(bitSzyfruj()->isEnabled());
        EXPECT_FALSE(bitRozszyfruj()->isEnabled());
    }
    static QString q(const std::string& s) { return QString::fromStdString(s); }
};

} // namespace

TEST_F(Utilities, DeleteRemovesTheFileAndBringsTheWindowIntoStep)
{
    writeFile(work / "keep", "k");
    writeFile(work / "doomed", "d");
    createWindow();
    fillField();
    // The answer has to be queued before the trigger, because the command asks for its file name
    // while `trigger()` is running.
    dialogs.openNames.push_back(q(work / "doomed"));
    menuItem("mnuDelete")->trigger();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_FALSE(test::exists(work / "doomed"));
    // The deleted name must leave the list at once; the check does not wait for a later refresh.
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{"keep"}));
    expectFieldCleared();
}

// One window goes through all the refusals in turn, so a single set of checks at the end shows
// that none of them touched the disk, the field or the messages.
TEST_F(Utilities, CancelAndMissingNamesDoNothing)
{
    writeFile(work / "a", "a");
    createWindow();
    fillField();
    // `std::nullopt` stands for a dialog the user cancelled.
    dialogs.openNames.push_back(std::nullopt);
    menuItem("mnuDelete")->trigger();
    dialogs.openNames.push_back(q(work.path())); // a directory is not a file
    menuItem("mnuDelete")->trigger();
    dialogs.openNames.push_back(std::nullopt);
    menuItem("mnuChangeName")->trigger();
    dialogs.openNames.push_back(q(work / "a"));
    dialogs.saveNames.push_back(std::nullopt);
    menuItem("mnuChangeName")->trigger();
    // A typed name that does not exist still asks for the new name, then nothing happens.
    dialogs.openNames.push_back(q(work / "typed"));
    dialogs.saveNames.push_back(q(work / "new"));
    menuItem("mnuChangeName")->trigger();
    dialogs.openNames.push_back(q(work / "a"));
    // A bare `*.*` coming back as the new name counts as no name, so `a` must not be renamed to
    // it.
    dialogs.saveNames.push_back(QStringLiteral("*.*"));
    menuItem("mnuChangeName")->trigger();
    // Three save answers were queued. An empty queue proves that the missing file `typed` got as
    // far as the second dialog too.
    EXPECT_TRUE(dialogs.saveNames.empty()) << "every dialog was asked";
    EXPECT_EQ(listDir(work.path()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(fieldCount(), 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// On Linux the file's own mode does not stop an unlink, only the directory's does, so the refusal
// has to come from a check of the file before deleting.
TEST_F(Utilities, DeletingAReadOnlyFileIsRefused)
{
    writeFile(work / "ro", "read-only");
    ::chmod((work / "ro").c_str(), 0444);
    createWindow();
    fillField();
    dialogs.openNames.push_back(q(work / "ro"));
    menuItem("mnuDelete")->trigger();
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("File access denied.")});
    EXPECT_EQ(readFile(work / "ro"), "read-only");
    EXPECT_EQ(fieldCount(), 1) << "the field keeps its entries";
}

// A plain POSIX rename silently replaces an existing target, so the contents of both files are
// compared after the refusal.
TEST_F(Utilities, RenameMovesButNeverReplaces)
{
    const std::string other = work / "other";
    ::mkdir(other.c_str(), 0755);
    writeFile(work / "a.txt", "A");
    writeFile(work / "b.txt", "B");
    createWindow();
    fillField();

    dialogs.openNames.push_back(q(work / "a.txt"));
    dialogs.saveNames.push_back(q(work / "b.txt"));
    menuItem("mnuChangeName")->trigger();
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("I/O error 183.")});
    EXPECT_EQ(readFile(work / "a.txt"), "A");
    EXPECT_EQ(readFile(work / "b.txt"), "B");

    dialogs.openNames.push_back(q(work / "a.txt"));
    // The target's directory does not exist, which gives a different message from a target that is
    // already there.
    dialogs.saveNames.push_back(q(work / "nowhere/a.txt"));
    menuItem("mnuChangeName")->trigger();
    // Errors accumulate over the test, so the second failure is at index 1. `value()` gives an
    // empty string if it is missing, and the test fails instead of crashing.
    EXPECT_EQ(dialogs.errors.value(1), QStringLiteral("Invalid filename."));
    EXPECT_EQ(fieldCount(), 2) << "failures leave the field";

    dialogs.openNames.push_back(q(work / "a.txt"));
    dialogs.saveNames.push_back(q(other + "/moved.txt"));
    menuItem("mnuChangeName")->trigger();
    // Still two errors: the third rename added none.
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(readFile(other + "/moved.txt"), "A");
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{"b.txt"}));
    expectFieldCleared();
}

// The deleted file lies outside the listed directory. The refresh must neither switch the list to
// that directory nor make it the current one.
TEST_F(Utilities, TheRefreshUsesTheDirectoryTheLabelShows)
{
    TempDir elsewhere;
    writeFile(elsewhere / "x", "x");
    writeFile(work / "w", "w");
    createWindow();
    dialogs.openNames.push_back(q(elsewhere / "x"));
    menuItem("mnuDelete")->trigger();
    EXPECT_FALSE(test::exists(elsewhere / "x"));
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{"w"}));
    EXPECT_EQ(currentDir(), work.path());
}

TEST(FileDialogFilters, BecomeQtNameFiltersWithTheirQuirks)
{
    // Captions and patterns alternate between the bars. `*.*` becomes `*`, which also matches
    // names without a dot, while `.TXT` is passed on unchanged, without a star.
    EXPECT_EQ(
        qtNameFilters(QStringLiteral("Dowolne pliki ( *.* )|*.*|Pliki tekstowe ( .txt )|.TXT")),
        (QStringList{QStringLiteral("Dowolne pliki ( *.* ) (*)"), QStringLiteral("Pliki tekstowe ( .txt ) (.TXT)")}));
    EXPECT_EQ(qtNameFilters(QStringLiteral("Dowolne pliki ( *.* )|*.*|Pliki tekstowe ( .txt )|*.TXT")).value(1),
              QStringLiteral("Pliki tekstowe ( .txt ) (*.TXT)"));
}

TEST(FileDialogFilters, TheRealDialogRemembersTheConfirmedFilter)
{
    TempDir dir;
    writeFile(dir / "note.txt", "n");
    FileDialogState state{QStringLiteral("Dowolne pliki ( *.* )|*.*|Pliki tekstowe ( .txt )|*.TXT"), 0};
    QString shownFilter;
    // The dialog blocks its caller in an event loop of its own, so the answer is scheduled
    // beforehand and runs inside that loop. `filter` is captured by value because the parameter is
    // gone by then.
    auto answer = [&](int filter) {
        QTimer::singleShot(0, [&, filter] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // Read before the selection changes, so it holds the filter the dialog opened with.
            shownFilter = dialog->selectedNameFilter();
            dialog->selectNameFilter(dialog->nameFilters().value(filter));
            dialog->selectFile(QString::fromStdString(dir / "note.txt"));
            // `accept` is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    // With no test double set, `dialogs()` opens the real Qt dialogs.
    setDialogs(nullptr);
    answer(1);
    EXPECT_EQ(dialogs().saveFileName(nullptr, state), QString::fromStdString(dir / "note.txt"));
    EXPECT_EQ(state.filterIndex, 1);
    // The second round passes the same `state`; its dialog must open on the filter confirmed in
    // the first.
    answer(1);
    dialogs().saveFileName(nullptr, state);
    EXPECT_TRUE(shownFilter.startsWith(QStringLiteral("Pliki tekstowe ( .txt )"))) << shownFilter.toStdString();
}

TEST(FileDialogFilters, TheRealDialogsOpenWideEnoughForTheirColumns)
{
    TempDir dir;
    writeFile(dir / "raport roczny za rok ubiegły.txt", std::string(20000, 'r'));
    writeFile(dir / "zwykły.txt", "z");
    FileDialogState state{QStringLiteral("Dowolne pliki ( *.* )|*.*|Pliki tekstowe ( .txt )|.TXT"), 0};
    std::vector<std::string> cut;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(view);
        // QTreeView makes `sizeHintForColumn` protected, while the base class has it public.
        const QAbstractItemView* asView = view;
        dialog->setDirectory(QString::fromStdString(dir.path()));
        // Each shown column as wide as its widest text and its title, all within the dialog.
        auto narrow = [&] {
            std::vector<std::string> out;
            for (int c = 0; c < view->header()->count(); ++c) {
                if (view->header()->isSectionHidden(c))
                    continue;
                int needed = std::max(asView->sizeHintForColumn(c), view->header()->sectionSizeHint(c));
                // A name column that needs 300 pixels has to get only 120; one that needs 80 must
                // get all 80.
                if (c == 0)
                    needed = std::min(needed, 120); // names may be cut where the screen is narrow
                if (view->header()->sectionSize(c) < needed)
                    out.push_back(view->model()->headerData(c, Qt::Horizontal).toString().toStdString());
            }
            int total = 0;
            for (int c = 0; c < view->header()->count(); ++c)
                total += view->header()->isSectionHidden(c) ? 0 : view->header()->sectionSize(c);
            if (total > view->viewport()->width())
                out.push_back("wider than the dialog");
            return out;
        };
        // The folder is read in the background; then the columns fit.
        looked = QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2 && narrow().empty(); });
        EXPECT_EQ(view->model()->rowCount(view->rootIndex()), 2);
        // Measured again after the wait, so that a timeout reports which columns were too narrow.
        cut = narrow();
        // Without this the dialog would stay open and `openFileName` would not return.
        dialog->reject();
    });
    setDialogs(nullptr);
    dialogs().openFileName(nullptr, state);
    EXPECT_TRUE(looked);
    EXPECT_EQ(cut, std::vector<std::string>{});
}
