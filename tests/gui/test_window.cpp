// The main window: start-up state, closing, and the encryption and decryption runs.
#include "support/Eventually.h"
#include "support/WindowFixture.h"

#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "gui/ScreenFit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Tests the main window as a user meets it: its first state, layout, menu, keyboard, splitter,
// behaviour on small screens, and how the file list follows its folder. Each test prepares files
// in `work` where it needs them, calls `createWindow()`, and then acts through the widgets with
// synthetic clicks and keys. Results that arrive through the event loop, such as closing or
// noticing a change on disk, are polled with the EVENTUALLY macros; the rest is checked directly.
// `form` becomes null once the window is destroyed, which is how closing is detected.
class MainWindow : public WindowTest {};

} // namespace

TEST_F(MainWindow, StartsInItsInitialState)
{
    // Written out of order on purpose: the list must sort the names itself. It also shows the
    // hidden file and leaves out the folder.
    writeFile(work / "b.txt", "b");
    writeFile(work / "a.txt", "a");
    writeFile(work / ".hidden", "h");
    ::mkdir((work / "folder").c_str(), 0755);
    createWindow();

    EXPECT_EQ(form->windowTitle(), QStringLiteral("\"Morvel\"  wer. 1.3"));
    // Two spaces follow the quoted name: 8 characters with the quotes, 2 spaces, and 8 for `wer.
    // 1.3` make 18.
    EXPECT_EQ(form->windowTitle().size(), 18);
    EXPECT_EQ(form->centralWidget()->size(), QSize(650, 388));
    EXPECT_EQ(Label1()->text(), QString::fromStdString(work.path())) << "never the design text";
    EXPECT_TRUE(Label2()->isHidden());
    EXPECT_TRUE(Label3()->isHidden());
    EXPECT_FALSE(bitSzyfruj()->isEnabled());
    EXPECT_FALSE(bitRozszyfruj()->isEnabled());
    EXPECT_EQ(fieldCount(), 0);
    EXPECT_EQ(Edit1()->text(), QStringLiteral("uzo"));
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(RadioButton1()->isChecked());
    EXPECT_EQ(FileLb()->itemNames(), (std::vector<std::string>{".hidden", "a.txt", "b.txt"}));
    EXPECT_EQ(currentDir(), work.path());
}

// Positions are relative to each widget's parent. Down the window, the top panel's 36 pixels, the
// splitter's 253 and the bottom panel's 99 add up to the client height of 388.
TEST_F(MainWindow, ControlsStandWhereTheLayoutPutsThem)
{
    createWindow();
    const struct {
        QWidget* w;
        QRect geometry;
    } cases[] = {
        {Panel4(), {0, 0, 650, 36}},        {Panel2(), {0, 289, 650, 99}},         {GroupBox1(), {10, 296, 631, 81}},
        {Edit1(), {200, 45, 121, 24}},      {RadioButton1(), {184, 20, 169, 17}},  {RadioButton2(), {355, 20, 142, 17}},
        {bitSzyfruj(), {504, 14, 107, 25}}, {bitRozszyfruj(), {504, 48, 107, 25}}, {BitWymazuj(), {16, 4, 82, 25}},
        {BitDodaj(), {120, 4, 145, 25}},    {BitWycofaj(), {288, 4, 105, 25}},     {Label1(), {160, 9, 457, 18}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.w->geometry(), c.geometry) << c.w->objectName().toStdString();
    EXPECT_EQ(Panel1()->geometry(), QRect(0, 0, 200, 253));
    EXPECT_EQ(Splitter1()->geometry(), QRect(0, 36, 650, 253));
    // 200 for the left panel and 447 here leave 3 of the 650 pixels for the splitter handle.
    EXPECT_EQ(Panel3()->width(), 447);
    EXPECT_EQ(ListBox()->toolTip(), QStringLiteral("2x klik otwiera plik"));
    EXPECT_EQ(Label7()->text(), QStringLiteral("   Wprowadź hasło   ==>>  "));
    EXPECT_EQ(Label8()->text(), QStringLiteral(" Widzialność hasła : "));
    EXPECT_EQ(Label1()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(StaticText1()->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_TRUE(Label1()->font().bold());
    // The size is set in pixels, not points, so the text keeps its proportion to the fixed layout
    // whatever the screen's DPI.
    EXPECT_EQ(Label1()->font().pixelSize(), 13);
}

TEST_F(MainWindow, MenuHasItsCaptionsAndF1)
{
    createWindow();
    // An `&` marks the Alt key of a title, so it is part of the expected text: `&Edycja` opens
    // with Alt+E, which the Esc test further down relies on.
    const struct {
        QAction* a;
        const char* caption;
    } cases[] = {
        {menuItem("mnuDirectory"), "&Katalog"},
        {menuItem("mnuEdit"), "&Edycja"},
        {menuItem("mnuAddAll"), "&Dodaj wszystkie (do pola szyfrowania)"},
        {menuItem("mnuClear"), "&Czyść  (pole szyfrowania)"},
        {menuItem("mnuRecall"), "&Wycofaj  (plik z pola szyfrowania)"},
        {menuItem("mnuVisiblePassword"), "Hasło widoczne"},
        {menuItem("mnuHiddenPassword"), "Hasło ukryte"},
        {menuItem("mnuDelete"), "Zniszcz (dowolnie wybrany plik)"},
        {menuItem("mnuChangeName"), "Zmiana nazwy dowolnego pliku"},
        {menuItem("mnuHelp"), "Po&moc"},
        {menuItem("mnuFAQ"), "Wskazówki pomocy"},
        {menuItem("mnuAutor"), "&Autor programu"},
        {menuItem("mnuExit"), "Ko&niec"},
    };
    for (const auto& c : cases) {
        // The captions hold Polish letters as UTF-8 bytes and must be decoded as such before
        // comparing.
        EXPECT_EQ(c.a->text(), QString::fromUtf8(c.caption));
        EXPECT_FALSE(c.a->isCheckable()) << "no item shows a check mark";
    }
    EXPECT_EQ(menuItem("mnuFAQ")->shortcut(), QKeySequence(Qt::Key_F1));
    const auto top = form->menuBar()->actions();
    // Fatal, because the lines below index up to 3.
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[0], menuItem("mnuDirectory"));
    EXPECT_EQ(top[3], menuItem("mnuExit"));
}

TEST_F(MainWindow, TabVisitsTheControlsInOrderSkippingDisabledButtons)
{
    createWindow();
    QApplication::setActiveWindow(form);
    // Focus exists only in an active window; otherwise `focusWidget()` could be null in the loop
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    FileLb()->setFocus();
    std::vector<QString> visited;
    // Seven controls take the focus, and the eighth visit shows that Tab wraps round to the first.
    // The name is recorded before each key press, so the starting control comes first.
    for (int i = 0; i < 8; ++i) {
        visited.push_back(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The run buttons are missing because the encryption field is empty and they are disabled.
    // `RadioButton2` is missing because Tab enters a radio group at its checked button.
    const std::vector<QString> expected = {
        QStringLiteral("FileLb"),       QStringLiteral("ListBox"),    QStringLiteral("BitWymazuj"),
        QStringLiteral("BitDodaj"),     QStringLiteral("BitWycofaj"), QStringLiteral("Edit1"),
        QStringLiteral("RadioButton1"), QStringLiteral("FileLb"),
    };
    EXPECT_EQ(visited, expected);
}

// Each Esc destroys the window, so every round needs a new one.
TEST_F(MainWindow, EscClosesFromAnyControlWithAnyModifier)
{
    const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    for (const auto mod : mods) {
        createWindow();
        QTest::keyClick(Edit1(), Qt::Key_Escape, mod);
        EXPECT_EVENTUALLY(form.isNull());
    }
    createWindow();
    QTest::keyClick(FileLb(), Qt::Key_Escape);
    EXPECT_EVENTUALLY(form.isNull());
}

TEST_F(MainWindow, ExitClosesWithoutAQuestion)
{
    createWindow();
    menuItem("mnuExit")->trigger();
    // Closing is finished by the event loop, so the window is still there for a moment after the
    // trigger.
    EXPECT_EVENTUALLY(form.isNull());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MainWindow, SplitterClosesAndReopensTheFileList)
{
    createWindow();
    // Handle 0 of a QSplitter is always hidden; handle 1 is the one between the two panels.
    QSplitterHandle* handle = Splitter1()->handle(1);
    // Points are relative to the handle, so `dx` is the distance the handle should travel from
    // wherever it stands now.
    auto drag = [&](int dx) {
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 100));
        QTest::mouseMove(handle, QPoint(1 + dx, 100));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(1 + dx, 100));
    };
    // The list is 200 wide, and 200 - 185 = 15 falls below its minimum, so it collapses to 0 and
    // does not stop at 30.
    drag(-185); // to 15 pixels: less than the 30 the list needs
    EXPECT_EQ(Splitter1()->sizes().at(0), 0);
    drag(120);
    EXPECT_GE(Splitter1()->sizes().at(0), 30);
    // Far beyond the window's edge: only the minimum width of the right-hand panel stops the
    // handle.
    drag(2000); // the encryption field keeps room for its three buttons
    for (QWidget* button : {BitWymazuj(), BitDodaj(), BitWycofaj()}) {
        // Mapped into the panel's coordinates, since `geometry()` would be relative to the
        // button's direct parent. The visible region is checked as well, because a button inside
        // the panel's rectangle could still be clipped.
        const QRect inPanel(button->mapTo(Panel3(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(Panel3()->rect().contains(inPanel)) << button->objectName().toStdString();
        EXPECT_FALSE(button->visibleRegion().isEmpty()) << button->objectName().toStdString();
    }
}

TEST_F(MainWindow, TooSmallAScreenGetsAScrollingWindowThatFitsIt)
{
    // The frame is taken off the available space, and each dimension is then limited on its own.
    // For 640 × 450 with a frame of 8 × 36, the width drops to 632, while 414 pixels of height are
    // enough to keep 413.
    const struct {
        QSize wanted, available, frame, fitted;
    } sizes[] = {
        {{650, 413}, {1280, 900}, {8, 36}, {650, 413}}, // scale 1 and 1.5: as described
        {{650, 413}, {853, 600}, {8, 36}, {650, 413}},
        {{650, 413}, {640, 450}, {8, 36}, {632, 413}}, // scale 2 on 1280 × 900
        {{795, 415}, {640, 430}, {8, 36}, {632, 394}},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(fittedSize(c.wanted, c.available, c.frame), c.fitted) << c.available.width();

    createWindow();
    const QSize described = form->size();
    // False means that the window already fits and nothing was changed.
    EXPECT_FALSE(fitFixedWindow(*form, QRect(0, 0, 1280, 900)));
    EXPECT_EQ(form->size(), described);
    EXPECT_EQ(client()->size(), QSize(650, 388));

    ASSERT_TRUE(fitFixedWindow(*form, QRect(0, 0, 640, 450)));
    // Lets the new size reach the layout before anything is measured.
    QCoreApplication::processEvents();
    EXPECT_LE(form->width(), 640);
    EXPECT_LE(form->height(), 450);
    EXPECT_EQ(client()->size(), QSize(650, 388)) << "the layout inside stays as described";
    auto* scroll = form->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The decryption button sits low and to the right, so it is out of sight until the area
    // scrolls.
    scroll->ensureWidgetVisible(bitRozszyfruj());
    EXPECT_FALSE(bitRozszyfruj()->visibleRegion().isEmpty()) << "every control can be scrolled to";
}

// Three presses of Esc, each undoing one step: the open menu, the keyboard mode of the menu bar,
// and finally the window itself.
TEST_F(MainWindow, EscLeavesTheMenuThenTheMenuBarAndOnlyThenClosesTheWindow)
{
    createWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    FileLb()->setFocus();
    QMenuBar* bar = form->menuBar();

    QTest::keyClick(FileLb(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EVENTUALLY(QApplication::activePopupWidget() != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_EVENTUALLY(QApplication::activePopupWidget() == nullptr);
    // Delivers a close that might already be queued, so that the visibility check below cannot
    // pass too early.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(form->isVisible()) << "the first Esc closes only the menu";
    // The menu bar is in keyboard mode, its title drawn in the highlight colour.
    EXPECT_EQ(QApplication::focusWidget(), bar);
    EXPECT_EQ(bar->activeAction(), menuItem("mnuEdit"));
    // The active action alone does not prove that the user sees anything, so the title is grabbed
    // as an image and its pixels are compared with the highlight colour.
    const QImage title = bar->grab(bar->actionGeometry(menuItem("mnuEdit"))).toImage();
    const QColor highlight = bar->palette().color(QPalette::Active, QPalette::Highlight);
    int highlighted = 0;
    for (int y = 0; y < title.height(); ++y) {
        for (int x = 0; x < title.width(); ++x)
            highlighted += title.pixelColor(x, y) == highlight;
    }
    // A third is enough, because the letters and their smoothed edges have other colours. A title
    // of 60 × 24 pixels would need more than 480 of its 1440.
    EXPECT_GT(highlighted, title.width() * title.height() / 3) << "the title is drawn highlighted";

    QTest::keyClick(bar, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(form->isVisible()) << "the second Esc leaves the menu bar";
    EXPECT_EQ(bar->activeAction(), nullptr);
    // Leaving the menu bar must return the focus to the list, since the third Esc is sent there.
    EXPECT_EQ(QApplication::focusWidget(), FileLb()) << "the focus is back where it was";

    QTest::keyClick(FileLb(), Qt::Key_Escape);
    EXPECT_EVENTUALLY(form.isNull());
}

TEST_F(MainWindow, TheFileListFollowsTheFolderKeepingItsCurrentItem)
{
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        writeFile(work / n, n);
    createWindow();
    clickFileItem("b.txt");
    TempDir elsewhere;
    // Moves the process away from the listed folder, so that the check of the current directory
    // below can pass only if the re-reading moved it back.
    changeDir(elsewhere.path());

    writeFile(work / "a0.txt", "made by another program");
    ::unlink((work / "c.txt").c_str());
    // `a0.txt` sorts in before `b.txt` and pushes it from row 1 to row 2, so the current item has
    // to be found again by its name, not by its row.
    EXPECT_EVENTUALLY_EQ(FileLb()->itemNames(), (std::vector<std::string>{"a.txt", "a0.txt", "b.txt"}));
    EXPECT_EQ(FileLb()->currentFilePath(), work / "b.txt") << "the current item, still selected";
    EXPECT_EQ(FileLb()->selectedCount(), 1);
    EXPECT_EQ(currentDir(), work.path()) << "every reading makes the listed directory current";
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(MainWindow, TheFileListKeepsEverySelectedNameThatIsStillThere)
{
    // Two stretches selected; another program adds a name inside one, removes one of them, and adds one
    // that differs from a selected one only in case.
    for (const char* n : {"a", "b", "c", "d", "e", "f"})
        writeFile(work / n, n);
    createWindow();
    // The Shift clicks extend from the last clicked item, and the Ctrl click starts a second
    // stretch without dropping the first: b to c, then e to f.
    clickFileItem("b");
    clickFileItem("c", Qt::ShiftModifier);
    clickFileItem("e", Qt::ControlModifier);
    clickFileItem("f", Qt::ShiftModifier);
    ASSERT_EQ(FileLb()->selectedCount(), 4);

    // `bb` sorts into the first stretch and `E` just before `e`. Keeping the old rows 1, 2, 4 and
    // 5 would select b, bb, E and e.
    writeFile(work / "bb", "new");
    writeFile(work / "E", "new");
    ::unlink((work / "c").c_str());
    EXPECT_EVENTUALLY_EQ(FileLb()->itemNames(), (std::vector<std::string>{"a", "b", "bb", "d", "E", "e", "f"}));
    std::vector<std::string> selected;
    for (const QModelIndex& index : FileLb()->selectionModel()->selectedIndexes())
        selected.push_back(FileLb()->nameAt(index.row()));
    // `selectedIndexes()` promises no order, so the names are sorted before comparing.
    std::sort(selected.begin(), selected.end());
    // `c` is gone, and neither newcomer is selected: not `bb` inside the old stretch, nor `E`,
    // which differs from `e` only in case.
    EXPECT_EQ(selected, (std::vector<std::string>{"b", "e", "f"}));
    EXPECT_EQ(FileLb()->selectedCount(), 3);
}
#include "gui/ScreenFit.h"
