// The help window and the author message.
#include "support/Eventually.h"
#include "support/WindowFixture.h"

#include "gui/help.h"
#include "rtf/TextFileLoad.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace morvel;
using namespace morvel::test;

namespace {

// Opens the help window from the menu with a hook standing in for the modal loop, so that a test
// can look at the window and act on it while it is shown. The text comes from one file at the path
// the program itself uses, which a test writes before opening the window; a resize reads it again.
// A load may still be running when the window is up, so checks on long or reloaded texts wait for
// the result. The file is removed before and after each test, because one left behind would
// replace the built-in lines in the next.
class Help : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        helpFile = TFhelp::helpFilePath().toStdString();
        QFile::remove(TFhelp::helpFilePath());
    }
    void TearDown() override
    {
        QFile::remove(TFhelp::helpFilePath());
        WindowTest::TearDown();
    }
    // Opens the help window the way the user does and hands it to `look` while it is shown.
    void showHelp(const std::function<void(TFhelp&)>& look)
    {
        // look is captured by reference, which holds because the menu item runs the hook before
        // this method returns. The hook stays set afterwards, so a test that opens help again has
        // to install a new one first, by calling showHelp again or by setting its own.
        dialogs.onModal = [&](QDialog& d) {
            // The cast to a reference throws if the menu item opens some other dialog, so a test
            // cannot go on with the wrong window.
            auto& help = dynamic_cast<TFhelp&>(d);
            shownHelp = &help;
            help.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&help));
            look(help);
            // The checks may already have closed the window, for example with Esc.
            if (help.isVisible())
                help.close();
            // Handed back as the result of the modal call, as if the dialog had run its own loop.
            return help.result();
        };
        menuItem("mnuFAQ")->trigger();
    }
    std::string helpFile;
    // The help window last shown; null once it is freed.
    QPointer<TFhelp> shownHelp;
};

// The help window's viewer, found by its object name.
QTextEdit* viewer(const TFhelp& help)
{
    auto* found = help.findChild<QTextEdit*>(QStringLiteral("RichEdit1"));
    // A fatal assertion cannot be used in a function that returns a value, so a missing viewer is
    // reported here and null is returned.
    EXPECT_NE(found, nullptr);
    return found;
}

QString shown(TFhelp& help)
{
    return viewer(help)->toPlainText();
}

} // namespace

TEST_F(Help, WithoutTheFileTheBuiltInLinesShow)
{
    createWindow();
    showHelp([](TFhelp& help) {
        EXPECT_EQ(help.windowTitle(), QStringLiteral("Plik pomocy"));
        EXPECT_EQ(help.size(), QSize(795, 415));
        EXPECT_TRUE(viewer(help)->isReadOnly());
        EXPECT_EQ(help.toolTip(), QStringLiteral("Klawisz <ESC> zamyka to okno"));
        const QStringList lines = shown(help).split(u'\n');
        // Fatal, since the lines are read by index below.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], QStringLiteral(" "));
        EXPECT_EQ(lines[1],
                  QString(17, u' ') + QStringLiteral("Nie widzę  w katalogu programu pliku pomocy - ''Morvel.rtf''."));
        EXPECT_EQ(lines[2], QString());
        EXPECT_EQ(lines[3], QString(43, u' ') + QStringLiteral("Proszę dostarczyć mi ten plik!"));
    });
    // The guarded pointer turns null when the window is destroyed, so this tells a freed window
    // from a merely hidden one.
    EXPECT_TRUE(shownHelp.isNull()) << "freed after it closed";
    EXPECT_EQ(dialogs.modalCount, 1);
}

TEST_F(Help, RichTextShowsWithItsFormattingAndPolishLetters)
{
    // The escapes bf, f3 and b3 are the Windows-1250 bytes of ż, ó and ł. The colour table opens
    // with an empty entry 0, so cf1 means the red one.
    writeFile(helpFile, "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                        "\\f0 {\\b Pogrubione} {\\i kursywa} {\\cf1 czerwone} \\'bf\\'f3\\'b3w\\par Druga linia}");
    createWindow();
    showHelp([](TFhelp& help) {
        EXPECT_EQ(shown(help), QStringLiteral("Pogrubione kursywa czerwone żółw\nDruga linia"));
        QTextCursor at(viewer(help)->document());
        // charFormat describes the character before the cursor. Pogrubione fills positions 0 to 9,
        // kursywa 11 to 17 and czerwone 19 to 26, so 3, 14 and 22 each fall well inside one word.
        at.setPosition(3);
        EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
        at.setPosition(14);
        EXPECT_TRUE(at.charFormat().fontItalic());
        at.setPosition(22);
        EXPECT_EQ(at.charFormat().foreground().color(), QColor(255, 0, 0));
    });
}

TEST_F(Help, PlainTextIsShownAsPlainText)
{
    // Braces alone do not make a file RTF; without the opening rtf group the text is shown as it
    // stands, with its last line break.
    writeFile(helpFile, "Zwykły tekst\n{nie RTF}\n");
    createWindow();
    showHelp([](TFhelp& help) {
        EXPECT_EQ(shown(help), QStringLiteral("Zwykły tekst\n{nie RTF}\n"));
        // Read-only, yet the text can be selected and copied from the keyboard.
        viewer(help)->setFocus();
        QTest::keyClick(viewer(help), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(viewer(help), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Zwykły tekst\n{nie RTF}\n"));
    });
}

TEST_F(Help, ResizingReloadsTheFileFromDisk)
{
    writeFile(helpFile, "first");
    createWindow();
    showHelp([&](TFhelp& help) {
        EXPECT_EQ(shown(help), QStringLiteral("first"));
        // The file changes from plain text to RTF while the window is open, so the reload must
        // also decide the format anew and not just read new words.
        writeFile(helpFile, "{\\rtf1 second}");
        help.resize(600, 300);
        EXPECT_EVENTUALLY_EQ(shown(help), QStringLiteral("second"));
    });
}

TEST_F(Help, AFileThatIsNoTextGivesTheLoadError)
{
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end at once and leave the file empty.
    writeFile(helpFile, std::string("\x00\x01\x02", 3));
    createWindow();
    showHelp([&](TFhelp& help) { EXPECT_TRUE(help.isVisible()) << "the window stays open"; });
    // Fatal, because first() needs a list that is not empty.
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_EQ(dialogs.errors.first(), QStringLiteral("Failed to Load Stream."));
}

TEST_F(Help, AFileOfTensOfMegabytesOfPictureShowsItsText)
{
    // One picture of 64 MiB in hex digits, as word processors write them, and one in raw bytes.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1250 Przed obrazkiem \\'bf\\'f3\\'b3w.\\par "
                      "{\\*\\shppict{\\pict\\pngblip{\\*\\blipuid 00112233}\r\n";
    std::string hexLine;
    // 7 and 16 share no factor, so the index steps through all sixteen digits (0, 7, e, 5 and so
    // on) before it repeats, eight times in a line of 128.
    for (int i = 0; i < 128; ++i)
        hexLine += "0123456789abcdef"[(i * 7) % 16];
    hexLine += "\r\n";
    while (rtf.size() < (std::size_t{64} << 20))
        rtf += hexLine;
    std::string raw(1 << 20, '\0');
    // The picture's bytes are closing and opening braces, backslashes, zeros and 0xFF. A reader
    // that parsed them, instead of skipping the announced number of bytes, would lose count of the
    // groups and the text after the picture.
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = "}{\\\0\xff"[i % 5];
    // The two braces close the hex picture and the group around it. After bin come the byte count,
    // 1048576, one space that belongs to the keyword, and then exactly that many raw bytes.
    rtf += "}}Po obrazku.\\par {\\pict\\bin" + std::to_string(raw.size()) + " " + raw + "}Koniec.}";
    writeFile(helpFile, rtf);
    createWindow();
    showHelp([](TFhelp& help) {
        EXPECT_EVENTUALLY_EQ_WITHIN(60000, shown(help), QStringLiteral("Przed obrazkiem żółw.\nPo obrazku.\nKoniec."));
        EXPECT_EQ(viewer(help)->viewport()->cursor().shape(), Qt::IBeamCursor) << "no busy cursor left behind";
    });
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
}

TEST_F(Help, AFileOverTheSizeLimitIsRefusedInPolish)
{
    // Sparse: the size is refused before a byte is read.
    {
        QFile file(TFhelp::helpFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 never shown}");
        // One byte over the limit is the smallest size that must be refused.
        ASSERT_TRUE(file.resize(kMaxTextFileSize + 1));
    }
    createWindow();
    showHelp([&](TFhelp& help) {
        EXPECT_TRUE(help.isVisible()) << "the window stays open";
        // The viewer stays empty: neither the file's text nor the built-in lines, which are for a
        // missing file.
        EXPECT_EQ(shown(help), QString());
    });
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.errors.first(), QStringLiteral("Plik pomocy ") + TFhelp::helpFilePath() +
                                          QStringLiteral(" jest większy niż 256,0 MiB: tak dużych plików okno "
                                                         "pomocy nie pokazuje."));
}

// Tens of thousands of paragraphs take the reader far longer than the window waits before it is drawn.
std::string longHelpText(int paragraphs)
{
    std::string rtf = "{\\rtf1\\ansi ";
    // The paragraphs are numbered so that a test can tell the first and the last from a part of
    // the text.
    for (int i = 1; i <= paragraphs; ++i)
        rtf += "Akapit " + std::to_string(i) + " pomocy.\\par ";
    return rtf + "}";
}

TEST_F(Help, ALongLoadLeavesTheWindowAnsweringAndFillsTheViewerWhenDone)
{
    writeFile(helpFile, longHelpText(100000));
    createWindow();
    showHelp([](TFhelp& help) {
        QWidget* page = viewer(help)->viewport();
        // Read straight after the window is shown, so it holds only while the load is still
        // running; the 100000 paragraphs are there to make it last that long.
        EXPECT_EQ(shown(help), QString()) << "neither the built-in lines nor a part of the text";
        EXPECT_EQ(page->cursor().shape(), Qt::BusyCursor);
        help.resize(700, 350); // answered at once, and the file is read again
        EXPECT_EQ(help.size(), QSize(700, 350));
        // The end of the text is awaited, because it cannot be there before the whole file has
        // been read.
        EXPECT_EVENTUALLY_WITHIN(120000, shown(help).endsWith(QStringLiteral("Akapit 100000 pomocy.")));
        EXPECT_TRUE(shown(help).startsWith(QStringLiteral("Akapit 1 pomocy.\nAkapit 2 pomocy.")));
        EXPECT_EQ(page->cursor().shape(), Qt::IBeamCursor);
        // Filling in the text must not leave the cursor or the view at its end, where reading
        // would start in the wrong place.
        EXPECT_EQ(viewer(help)->textCursor().position(), 0);
        EXPECT_EQ(viewer(help)->verticalScrollBar()->value(), 0);
    });
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
}

TEST_F(Help, EscWhileTheFileLoadsClosesTheWindow)
{
    writeFile(helpFile, longHelpText(200000));
    createWindow();
    showHelp([](TFhelp& help) {
        // Makes sure that Esc meets a running load. On failure it leaves just this callback, and
        // showHelp still closes the window.
        ASSERT_EQ(shown(help), QString()) << "still loading";
        QTest::keyClick(viewer(help), Qt::Key_Escape);
        EXPECT_EVENTUALLY(!help.isVisible());
    });
    EXPECT_TRUE(shownHelp.isNull()) << "freed, its load stopped";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
}

TEST_F(Help, EscClosesWithAnyModifierAndTheResultIsOk)
{
    createWindow();
    for (const auto mod : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier}) {
        // Neither Accepted nor Rejected, so a hook that did not run cannot pass for a result.
        int result = -1;
        // Sets its own hook in place of showHelp, because the window has to be closed by the key
        // alone and its result kept for the check after the menu item returns.
        dialogs.onModal = [&](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            QTest::keyClick(viewer(static_cast<TFhelp&>(d)), Qt::Key_Escape, mod);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }));
            result = d.result();
            return result;
        };
        menuItem("mnuFAQ")->trigger();
        EXPECT_EQ(result, QDialog::Accepted);
        ASSERT_FALSE(form.isNull()) << "Esc in the help window never reaches the main window";
    }
}

TEST_F(Help, TwoShowingsStartFresh)
{
    createWindow();
    TFhelp* first = nullptr;
    showHelp([&](TFhelp& help) {
        first = &help;
        // Changes the first window's text without touching the file, so the second showing proves
        // that it starts from the built-in lines and not from an old viewer.
        viewer(help)->setPlainText(QStringLiteral("changed"));
    });
    showHelp([&](TFhelp& help) { EXPECT_TRUE(shown(help).contains(QStringLiteral("Proszę dostarczyć"))); });
    EXPECT_EQ(dialogs.modalCount, 2);
}

TEST_F(Help, F1FromThePasswordBoxOpensHelp)
{
    createWindow();
    // Keyboard focus goes to a widget only in the active window, so activation is awaited before
    // the password box is focused.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    Edit1()->setFocus();
    // Returns without showing the dialog; counting the modal call is enough here.
    dialogs.onModal = [](QDialog& d) { return d.result(); };
    QTest::keyClick(Edit1(), Qt::Key_F1);
    EXPECT_EQ(dialogs.modalCount, 1);
}

TEST_F(Help, TheAuthorMessage)
{
    // A name with a comma has to come through whole, not split into a list or cut at the comma.
    // Empty settings give a default name and the line about the missing address.
    const struct {
        const char* settings;
        const char* message;
    } cases[] = {
        {"[General]\nAuthorName=Jan Kowalski\nAuthorWebAddress=https://example.org/jan\n",
         "     Jan Kowalski     \r\nhttps://example.org/jan"},
        // No address: the second line says so, never a made-up one.
        {"[General]\nAuthorName=Kowalski, Jan\n", "     Kowalski, Jan     \r\n(adres strony WWW nie jest ustawiony)"},
        {"", "     Zespół Morvel     \r\n(adres strony WWW nie jest ustawiony)"},
    };
    createWindow();
    for (const auto& c : cases) {
        // The settings change while the same window stays open, so they have to be read each time
        // the message is asked for.
        writeSettings(QString::fromUtf8(c.settings));
        // Drops the previous case's message, as the comparison expects a list of one.
        dialogs.messages.clear();
        menuItem("mnuAutor")->trigger();
        EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.message)}) << c.settings;
    }
}

TEST_F(Help, TheTextOpensAtItsTopAfterEveryLoad)
{
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 1; i <= 200; ++i)
        rtf += "Akapit " + std::to_string(i) + " pomocy.\\par ";
    writeFile(helpFile, rtf + "}");
    createWindow();
    showHelp([](TFhelp& help) {
        QScrollBar* bar = viewer(help)->verticalScrollBar();
        // With nothing to scroll the value would be 0 in any case and the checks below would prove
        // nothing.
        ASSERT_GT(bar->maximum(), 0) << "a text longer than the window";
        EXPECT_EQ(bar->value(), 0) << "the first line whole, at the top";
        EXPECT_EQ(viewer(help)->textCursor().position(), 0);

        // Scrolls to the bottom first, so that a return to 0 can only come from the reload.
        bar->setValue(bar->maximum());
        help.resize(700, 350); // reloads the file
        EXPECT_EVENTUALLY_EQ(bar->value(), 0);

        // The keys move through the text; Ctrl+Home goes back to its top.
        QApplication::setActiveWindow(&help);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
        EXPECT_EQ(QApplication::focusWidget(), viewer(help)) << "the viewer takes the keys";
        // The view scrolls just far enough to show the cursor's line, so it may stop short of
        // either end by the empty margin around the text. The checks on both keys allow for that
        // much.
        const int margin = static_cast<int>(viewer(help)->document()->documentMargin());
        QTest::keyClick(viewer(help), Qt::Key_End, Qt::ControlModifier);
        EXPECT_GE(bar->value(), bar->maximum() - margin);
        QTest::keyClick(viewer(help), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_LE(bar->value(), margin) << "the first line whole again";
    });
}
