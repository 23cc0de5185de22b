// Files from the file manager, on the real window: names on the command line, and files dropped on the
// encryption field as the window system delivers a drop.
#include "support/Eventually.h"
#include "support/WindowFixture.h"

#include "core/fs/FileSystem.h"
#include "core/text/Names.h"
#include "gui/EncryptionField.h"
#include "gui/IncomingFiles.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <climits>
#include <cstdlib>
#include <memory>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Hands files to the window in two ways, as program arguments passed to openFiles and as drag
// events sent to the native window, and checks the entries, buttons, working directory and
// messages that follow. Names given at the start move the working directory to the folder of the
// first usable one, whereas a drop leaves it where it was. Refused names are reported from the
// event loop, so a test has to let the loop run before it reads the messages or relies on there
// being none. Expected paths are built on root, which the set-up resolves before a test uses it.
constexpr Qt::DropActions kFileManagerOffers = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

class FromFileManager : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        char buffer[PATH_MAX];
        // realpath resolves symbolic links, so the expected paths match what the system reports
        // even when the temporary folder is reached through a link. If it fails, the fatal
        // assertion in the set-up keeps the test body from running with an empty root.
        ASSERT_TRUE(::realpath(work.path().c_str(), buffer));
        root = buffer;
    }
    std::string sub(const std::string& name)
    {
        const std::string path = root + "/" + name;
        ::mkdir(path.c_str(), 0755);
        return path;
    }
    // The program started in the work folder with these arguments (those Qt left).
    void start(const std::vector<std::string>& arguments)
    {
        // The window comes first, because openFiles needs it and relative names are resolved
        // against the directory that is current once it exists.
        createWindow();
        form->openFiles(filesFromArguments(arguments, currentDir()));
    }
    // For tests that ask which files were added and not how the field sorts them.
    std::set<std::string> fieldEntrySet() const
    {
        const std::vector<std::string> entries = fieldEntries();
        return {entries.begin(), entries.end()};
    }
    // The label, the file list and the process's own current directory have to agree; one of them
    // lagging behind would send the next relative name to the wrong folder.
    void expectWorkingDirectory(const std::string& dir)
    {
        EXPECT_EQ(Label1()->text(), QString::fromStdString(dir));
        EXPECT_EQ(FileLb()->directory(), dir);
        EXPECT_EQ(currentDir(), dir);
    }
    // Settles what a handler left for the event loop; a message comes from there.
    void settle() { QCoreApplication::processEvents(); }

    // A drag over the field, delivered to the window as the window system delivers it; the action the
    // window answers with (IgnoreAction: refused). Ends with the drop when `drop`, else with the drag leaving.
    Qt::DropAction dragOverField(const QMimeData& data, bool drop, Qt::DropActions offered = kFileManagerOffers)
    {
        // The events go to the QWindow and not to the list widget, so Qt itself finds the widget
        // under the point and asks it. The handle exists only once the form has a native window.
        QWindow* window = form->windowHandle();
        // Event positions are relative to the window that receives them, so the middle of the
        // list's viewport is mapped to the form.
        const QPoint at = ListBox()->viewport()->mapTo(form, ListBox()->viewport()->rect().center());
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        // Carries the answer to the enter over into the move. A new event starts out ignored, so a
        // widget that answers the enter alone would otherwise seem to refuse the drag.
        if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction) {
            move.setDropAction(enter.dropAction());
            move.accept();
        }
        QApplication::sendEvent(window, &move);
        // The action of an event says nothing by itself, since a move nobody accepted still
        // carries a proposed one. Acceptance is looked at first.
        const Qt::DropAction answer = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        if (drop) {
            // The drop is sent even after a refusal, with IgnoreAction, so a test can show that
            // such a drop adds nothing either.
            QDropEvent dropped(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
            dropped.setDropAction(answer);
            QApplication::sendEvent(window, &dropped);
            if (answer != Qt::IgnoreAction) {
                EXPECT_TRUE(dropped.isAccepted());
                EXPECT_EQ(dropped.dropAction(), answer) << "the drop ends as the drag was answered";
            }
        } else {
            // Ends the drag, so that the window does not take the next one for its continuation.
            QDragLeaveEvent leave;
            QApplication::sendEvent(window, &leave);
        }
        return answer;
    }
    // Writes the list as raw bytes, one address to a line ended by CR LF as the format asks. Going
    // through QUrl objects could change percent-encoded bytes that are not UTF-8.
    static std::unique_ptr<QMimeData> uriList(const std::vector<std::string>& uris)
    {
        auto data = std::make_unique<QMimeData>();
        QByteArray list;
        for (const std::string& uri : uris)
            list += QByteArray::fromStdString(uri) + "\r\n";
        data->setData(QStringLiteral("text/uri-list"), list);
        return data;
    }
    static std::string fileUrl(const std::string& path)
    {
        // Encodes byte by byte and leaves the slashes: 0xBF becomes %BF, whatever encoding the
        // name is in.
        return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/").toStdString();
    }

    std::string root; // the work folder as the system spells it
};

} // namespace

TEST_F(FromFileManager, OneNameOnTheCommandLineIsReadyToEncrypt)
{
    const std::string docs = sub("docs");
    writeFile(docs + "/report.txt", "roczne sprawozdanie");
    writeFile(docs + "/other.txt", "o");
    start({"docs/report.txt"});

    EXPECT_EQ(fieldEntries(), std::vector<std::string>{upperAscii(docs + "/report.txt")});
    // The entry's text is upper-cased, but its path keeps the spelling on disk, which opening the
    // file depends on.
    EXPECT_EQ(form->encryptionField()->at(0).path, docs + "/report.txt");
    expectWorkingDirectory(docs);
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{"other.txt", "report.txt"}));
    EXPECT_EQ(FileLb()->accessibleName(), QStringLiteral("Wybrany katalog: ") + QString::fromStdString(docs))
        << "a screen reader hears the folder now listed";
    EXPECT_TRUE(bitSzyfruj()->isEnabled());
    EXPECT_FALSE(bitRozszyfruj()->isEnabled());
    // A message would come from the event loop, so without this the check for none would pass too
    // early.
    settle();
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The cancelled chooser changes nothing here; it is opened to record which folder it offers.
    dialogs.directories.push_back(std::nullopt);
    menuItem("mnuDirectory")->trigger();
    EXPECT_EQ(dialogs.preselected.value(0), QString::fromStdString(docs)) << "the chooser opens where the file is";

    typePassword(QStringLiteral("tajne"));
    click(bitSzyfruj());
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    // Only the file in the field is encrypted. other.txt is shown in the file list beside it and
    // stays as it was.
    EXPECT_EQ(listDir(docs), (std::vector<std::string>{"REPORT.TXT.zak", "other.txt"}));
    // The whole output equals the XOR of text and password, so the file has no header or trailer
    // around it.
    EXPECT_EQ(readFile(docs + "/REPORT.TXT.zak"), xored("roczne sprawozdanie", "tajne"));
}

TEST_F(FromFileManager, SeveralNamesAreDecryptedFromTheFirstOnesFolder)
{
    const std::string one = sub("one"), two = sub("two");
    writeFile(two + "/a.txt.zak", xored("pierwszy", "tajne"));
    writeFile(one + "/b.txt.zak", xored("drugi", "tajne"));
    writeFile(root + "/-c.zak", xored("trzeci", "tajne"));
    // Six arguments name three files. a.txt.zak comes three times, as a plain relative name, with
    // ./ and as a full path through one/.., so names must be compared after they are resolved.
    // After -- a leading dash no longer marks an option, which makes -c.zak a file name.
    start({"two/a.txt.zak", "one/b.txt.zak", "./two/a.txt.zak", root + "/one/../two/a.txt.zak", "--", "-c.zak"});

    EXPECT_EQ(fieldEntrySet(), (std::set<std::string>{upperAscii(two + "/a.txt.zak"), upperAscii(one + "/b.txt.zak"),
                                                      upperAscii(root + "/-c.zak")}))
        << "each file once";
    expectWorkingDirectory(two);
    EXPECT_FALSE(bitSzyfruj()->isEnabled());
    EXPECT_TRUE(bitRozszyfruj()->isEnabled());
    settle();
    EXPECT_TRUE(dialogs.messages.isEmpty());

    typePassword(QStringLiteral("tajne"));
    click(bitRozszyfruj());
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    // Each result is written beside its own source and not into the working directory, which is
    // two for all three.
    EXPECT_EQ(readFile(two + "/A.TXT"), "pierwszy");
    EXPECT_EQ(readFile(one + "/B.TXT"), "drugi");
    EXPECT_EQ(readFile(root + "/-C"), "trzeci");
    EXPECT_FALSE(exists(two + "/a.txt.zak"));
}

TEST_F(FromFileManager, TheFirstEntryNotTheFirstNameChoosesTheButton)
{
    const std::string one = sub("one"), two = sub("two");
    writeFile(two + "/z.zak", "z");
    writeFile(one + "/a.txt", "a");
    // two/z.zak is named first and sets the working directory. In the field /ONE/A.TXT sorts ahead
    // of /TWO/Z.ZAK, so the text file is the first entry and encryption is offered.
    start({"two/z.zak", "one/a.txt"});
    EXPECT_EQ(fieldEntries().front(), upperAscii(one + "/a.txt"));
    EXPECT_TRUE(bitSzyfruj()->isEnabled());
    EXPECT_FALSE(bitRozszyfruj()->isEnabled());
    expectWorkingDirectory(two);
}

TEST_F(FromFileManager, RefusedNamesGetOneMessageOnceTheWindowIsUp)
{
    writeFile(root + "/ok.txt", "ok");
    sub("folder");
    // Nothing writes to this pipe, so a check that opened it for reading would block. Its kind has
    // to come from the file's status.
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0644), 0);
    const std::string elsewhere = sub("elsewhere");
    start({"missing.txt", "folder", "-x", "fifo", "ok.txt"});

    EXPECT_EQ(fieldEntries(), std::vector<std::string>{upperAscii(root + "/ok.txt")});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "not before the event loop runs";
    EXPECT_EVENTUALLY_EQ(dialogs.messages.size(), 1);
    // Four refusals share one message. The unknown option leads although it was the third
    // argument; the other three keep the order in which they were given, each with its full path.
    EXPECT_EQ(dialogs.messages.front().toStdString(),
              "Nie dodano do pola szyfrowania:\n"
              "„-x” jest nieznaną opcją; nazwę pliku zaczynającą się od „-” podaj po „--”\n„" +
                  root + "/missing.txt” nie istnieje\n„" + root + "/folder” jest katalogiem\n„" + root +
                  "/fifo” nie jest zwykłym plikiem, lecz potokiem (FIFO)\n\n"
                  "Pliki katalogu dodaje „Dodaj wszystkie”, gdy katalog jest wybrany przez „Katalog”.");
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(FromFileManager, WithNothingUsableTheStartIsAsWithoutNames)
{
    writeFile(root + "/here.txt", "h");
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"missing.txt"}}) {
        start(arguments);
        EXPECT_EQ(fieldCount(), 0);
        expectWorkingDirectory(root);
        EXPECT_EQ(FileLb()->itemNames(), std::vector<std::string>{"here.txt"});
        EXPECT_FALSE(bitSzyfruj()->isEnabled());
        EXPECT_FALSE(bitRozszyfruj()->isEnabled());
        settle();
        // No argument gives no message and the one missing name gives one, so the count of
        // arguments is also the count of messages expected.
        EXPECT_EQ(dialogs.messages.size(), static_cast<qsizetype>(arguments.size()));
        // Ends this pass's window, so that the next start begins with a new one.
        delete form.data();
    }
}

TEST_F(FromFileManager, DroppedFilesJoinTheFieldAndNothingRuns)
{
    writeFile(root + "/here.txt", "h");
    const std::string other = sub("other");
    writeFile(other + "/x.txt", "x");
    writeFile(other + "/y.txt.zak", "y");
    writeFile(other + "/\xBF\xF3\xB3w.bin", "w"); // a Windows-1250 name, percent-encoded byte for byte
    createWindow();
    const auto data =
        uriList({fileUrl(other + "/x.txt"), fileUrl(other + "/y.txt.zak"), fileUrl(other + "/\xBF\xF3\xB3w.bin")});

    // The file manager offers copy, move and link, and the window picks copy. Answering with a
    // move could lead the source to delete its files after the drop.
    EXPECT_EQ(dragOverField(*data, false), Qt::CopyAction) << "a drop names the files; they stay where they are";
    EXPECT_EQ(fieldCount(), 0) << "only a drop adds";
    EXPECT_EQ(dragOverField(*data, true), Qt::CopyAction);
    EXPECT_EQ(fieldEntrySet(), (std::set<std::string>{upperAscii(other + "/x.txt"), upperAscii(other + "/y.txt.zak"),
                                                      upperAscii(other + "/\xBF\xF3\xB3w.bin")}));
    EXPECT_TRUE(bitSzyfruj()->isEnabled()); // the first entry, /…/OTHER/X.TXT
    // The files come from other, yet the window stays in root.
    expectWorkingDirectory(root);

    // Dropped again: nothing twice, the entry found is selected, as a double-click does.
    EXPECT_EQ(dragOverField(*uriList({fileUrl(other + "/y.txt.zak")}), true), Qt::CopyAction);
    EXPECT_EQ(fieldCount(), 3);
    EXPECT_EQ(selectedFieldTexts(), QStringList{displayName(upperAscii(other + "/y.txt.zak"))});

    settle();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no run, no message";
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // The sources keep their names and their lower case; a run would have replaced them with
    // upper-cased ones.
    EXPECT_EQ(listDir(other), (std::vector<std::string>{"x.txt", "y.txt.zak", "\xBF\xF3\xB3w.bin"}));
    EXPECT_EQ(readFile(other + "/x.txt"), "x");
    ::unlink((other + "/\xBF\xF3\xB3w.bin").c_str()); // Qt cannot remove it with the folder
}

TEST_F(FromFileManager, ADroppedFolderAddsNothingAndSaysSo)
{
    const std::string folder = sub("Dokumenty");
    writeFile(folder + "/inside.txt", "i");
    writeFile(root + "/loose.txt", "l");
    createWindow();

    // The drag itself is accepted, since a folder is also a local file address. What it names is
    // judged at the drop and reported afterwards.
    EXPECT_EQ(dragOverField(*uriList({fileUrl(folder)}), true), Qt::CopyAction);
    EXPECT_EQ(fieldCount(), 0);
    EXPECT_EVENTUALLY_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.front().toStdString(),
              "Nie dodano do pola szyfrowania:\n„" + folder +
                  "” jest katalogiem\n\nPliki katalogu dodaje „Dodaj wszystkie”, gdy katalog jest wybrany przez "
                  "„Katalog”.");

    // Beside a file: the file joins, the folder is named.
    dragOverField(*uriList({fileUrl(folder), fileUrl(root + "/loose.txt")}), true);
    EXPECT_EQ(fieldEntries(), std::vector<std::string>{upperAscii(root + "/loose.txt")});
    // The recorded messages add up over the test, so the second drop brings the count to two.
    EXPECT_EVENTUALLY_EQ(dialogs.messages.size(), 2);
    expectWorkingDirectory(root);
}

TEST_F(FromFileManager, OnlyLocalFilesMayBeDropped)
{
    writeFile(root + "/a.txt", "a");
    createWindow();
    click(BitDodaj()); // the field and the file list both have an item to drag
    ASSERT_EQ(fieldCount(), 1);
    // The same path as text carries no list of addresses, so it does not count as a file even
    // though the file exists.
    auto plainText = std::make_unique<QMimeData>();
    plainText->setText(QString::fromStdString(root + "/a.txt"));
    std::vector<std::pair<const char*, std::unique_ptr<QMimeData>>> cases;
    cases.emplace_back("a web address", uriList({"https://example.org/a.txt"}));
    cases.emplace_back("a file of another host", uriList({"file://elsewhere.example" + root + "/a.txt"}));
    // One remote address refuses the whole drag; a.txt is not picked out of the list.
    cases.emplace_back("a local file beside a remote one", uriList({fileUrl(root + "/a.txt"), "sftp://host/b.txt"}));
    cases.emplace_back("a path as plain text", std::move(plainText));
    // The data of the window's own drags must be refused too, or an entry dropped back on the
    // field would be handled as a file from outside.
    cases.emplace_back("the field's own entry", form->encryptionField()->mimeData({form->encryptionField()->index(0)}));
    cases.emplace_back("an item of the file list", FileLb()->model()->mimeData({FileLb()->model()->index(0, 0)}));
    for (const auto& [what, data] : cases) {
        ASSERT_TRUE(data) << what;
        EXPECT_EQ(dragOverField(*data, true), Qt::IgnoreAction) << what;
        EXPECT_EQ(fieldEntries(), std::vector<std::string>{"A.TXT"}) << what << ": dropped anyway, nothing added";
    }
    // The offer holds no copy, the one action the window answers with, so there is nothing left to
    // accept.
    EXPECT_EQ(dragOverField(*uriList({fileUrl(root + "/a.txt")}), false, Qt::MoveAction), Qt::IgnoreAction)
        << "a drag that may only move the file is refused: the file must stay";
    settle();
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Drags still start from both lists.
    EXPECT_TRUE(ListBox()->dragEnabled());
    // Qt starts a drag from an item only when both the view allows it and the item's flags do, so
    // both are checked for each list.
    EXPECT_TRUE(form->encryptionField()->flags(form->encryptionField()->index(0)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(FileLb()->dragEnabled());
    EXPECT_TRUE(FileLb()->model()->flags(FileLb()->model()->index(0, 0)) & Qt::ItemIsDragEnabled);
}
