// A run refused before anything changes leaves the window as the user left it: the password they
// typed, the buttons, the field and its selection. A cancelled run leaves the entries not done.
#include "support/WindowFixture.h"

#include "core/fs/FileSystem.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Drives one window through a table of file sets that cannot be encrypted or decrypted, and checks
// that each click gives one error and no other trace. A case makes its files in a folder of its
// own, fills the field, takes a WindowState, clicks, then compares a second WindowState and the
// folder's names with the first. The window and its recorded dialogs carry over from case to case,
// so errors are counted from the previous total. The last step encrypts a file left over from one
// of the cases.
class Refusals : public WindowTest {};

// Everything of the window a refusal must leave alone.
struct WindowState {
    QString password;
    bool encryptEnabled = false;
    bool decryptEnabled = false;
    QStringList field;
    QStringList selected;
    int current = -1;
    // Defaulted, so a field added to the struct is compared at once; operator<< below has to be
    // extended by hand.
    bool operator==(const WindowState&) const = default;
};

// GoogleTest prints both sides of a failed EXPECT_EQ through this. The two button flags come out
// as adjacent digits: 10 means encryption enabled, decryption disabled.
std::ostream& operator<<(std::ostream& out, const WindowState& s)
{
    return out << "password " << s.password.toStdString() << ", buttons " << s.encryptEnabled << s.decryptEnabled
               << ", field " << s.field.join(u'|').toStdString() << ", selected " << s.selected.join(u'|').toStdString()
               << ", current " << s.current;
}

} // namespace

TEST_F(Refusals, ARefusedRunChangesNothingInTheWindow)
{
    const struct {
        const char* name;
        std::function<void(const std::string& dir)> make; // the files, in `dir`
        std::vector<const char*> entries;                 // names in `dir`
        bool decrypt;
        const char* why; // in the error box
    } cases[] = {
        {"one destination twice",
         [](const std::string& d) {
             // Encryption upper-cases the name and appends .zak, so both sources would become
             // A.TXT.zak and one result would replace the other.
             writeFile(d + "/a.txt", "1");
             writeFile(d + "/A.txt", "2");
         },
         {"a.txt", "A.txt"},
         false,
         "dają ten sam plik docelowy"},
        {"one file twice",
         [](const std::string& d) {
             writeFile(d + "/x.zak", "encrypted");
             // Two names of one inode. Their destinations, X and Y, differ, so comparing names
             // would not find the clash.
             ASSERT_EQ(::link((d + "/x.zak").c_str(), (d + "/y.zak").c_str()), 0);
         },
         {"x.zak", "y.zak"},
         true,
         "to ten sam plik"},
        {"a symbolic link",
         [](const std::string& d) {
             // plain comes first and is fine by itself: had the run begun before the link was
             // noticed, PLAIN.zak would show up in the folder.
             writeFile(d + "/plain", "p");
             ASSERT_EQ(::symlink("plain", (d + "/shortcut").c_str()), 0);
         },
         {"plain", "shortcut"},
         false,
         "jest dowiązaniem symbolicznym"},
        {"a FIFO",
         [](const std::string& d) {
             writeFile(d + "/plain", "p");
             // Opening a FIFO for reading normally blocks until something opens it for writing, so
             // a check that did so would hang the test.
             ASSERT_EQ(::mkfifo((d + "/pipe").c_str(), 0600), 0);
         },
         {"plain", "pipe"},
         false,
         "potokiem (FIFO)"},
        {"a file with another hard link",
         [](const std::string& d) {
             writeFile(d + "/plain", "p");
             writeFile(d + "/shared", "s");
             // elsewhere is not among the entries, so the sign of it is the link count of 2; the
             // message's 1 is that count less the source's own name.
             ASSERT_EQ(::link((d + "/shared").c_str(), (d + "/elsewhere").c_str()), 0);
         },
         {"plain", "shared"},
         false,
         "ma jeszcze 1 inne dowiązanie twarde"},
        {"two entries that clash",
         [](const std::string& d) {
             writeFile(d + "/c", "c");
             // c would be written to C.zak, which is itself waiting as the second entry, so its
             // old content would be lost before its turn came.
             writeFile(d + "/C.zak", "older");
         },
         {"c", "C.zak"},
         false,
         "drugi powstałby z pierwszego"},
        {"a destination that is a folder",
         [](const std::string& d) {
             writeFile(d + "/plain", "p");
             writeFile(d + "/d", "d");
             // d would go to D.zak, where this folder stands. The obstacle belongs to the second
             // entry, and plain must still be untouched.
             ASSERT_EQ(::mkdir((d + "/D.zak").c_str(), 0755), 0);
         },
         {"plain", "d"},
         false,
         "nie jest zwykłym plikiem"},
    };
    createWindow();
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = work / c.name;
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        c.make(dir);
        const std::vector<std::string> filesBefore = listDir(dir);
        // A refusal leaves its entries in the field; without this the count below would include
        // those of the previous case.
        click(BitWymazuj());
        std::vector<std::string> paths;
        for (const char* entry : c.entries)
            paths.push_back(dir + "/" + entry);
        form->addFiles(paths, false);
        ASSERT_EQ(fieldCount(), static_cast<int>(paths.size()));
        typePassword(QStringLiteral("Pies"));
        // A run selects the first entry, and a failed one the entry it stopped at: a refusal gives
        // back what the user had, nothing selected or the last entry.
        if (++caseNumber % 2 == 0) {
            // Even cases: clear() drops the current row as well as the selection.
            ListBox()->selectionModel()->clear();
        } else {
            selectFieldRow(fieldCount() - 1);
        }
        QPushButton* button = c.decrypt ? bitRozszyfruj() : bitSzyfruj();
        ASSERT_TRUE(button->isEnabled());
        const auto state = [this] {
            return WindowState{Edit1()->text(), bitSzyfruj()->isEnabled(), bitRozszyfruj()->isEnabled(),
                               fieldTexts(),    selectedFieldTexts(),      fieldCurrentRow()};
        };
        const WindowState before = state();
        // Errors of earlier cases are still in the list: the third case starts with 2 and must end
        // with 3.
        const qsizetype errors = dialogs.errors.size();

        click(button);

        ASSERT_EQ(dialogs.errors.size(), errors + 1) << dialogs.messages.join(u'|').toStdString();
        EXPECT_TRUE(dialogs.errors.last().contains(QString::fromUtf8(c.why))) << dialogs.errors.last().toStdString();
        EXPECT_TRUE(dialogs.errors.last().endsWith(QStringLiteral("Nic nie zmieniono.")))
            << dialogs.errors.last().toStdString();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(listDir(dir), filesBefore);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'|').toStdString();

    // Corrected, the same password runs without being typed again.
    click(BitWymazuj());
    // The folder takes its name from the case in the table, so the two strings must stay equal.
    // The refusal left plain there, ready to be encrypted now.
    const std::string dir = work / "a FIFO";
    form->addFiles({dir + "/plain"}, false);
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.errors.join(u'|').toStdString();
    // pipe was not added this time, so it stays beside the result.
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"PLAIN.zak", "pipe"}));
}
