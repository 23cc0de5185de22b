// The password box: display modes, the controls that switch them, and DefaultPassword.
#include "support/WindowFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace morvel;
using namespace morvel::test;

namespace {
class Password : public WindowTest {};
} // namespace

// Switches back and forth by menu and radio button, checking that either way sets the echo mode,
// checks the matching radio button, moves the focus there and leaves the text alone.
TEST_F(Password, BothKindsOfControlSwitchTheModeAndMoveTheFocus)
{
    createWindow();
    QApplication::setActiveWindow(form);
    // QApplication::focusWidget reports a widget only while one of the application's windows is
    // active, so the focus checks depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    typePassword(QStringLiteral("żółw1"));

    menuItem("mnuHiddenPassword")->trigger();
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Password);
    // The masking character comes from the style. The box is passed along so that a style set for
    // this widget alone is asked as well.
    EXPECT_EQ(Edit1()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, Edit1()), 'x');
    EXPECT_TRUE(RadioButton2()->isChecked());
    EXPECT_FALSE(RadioButton1()->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), RadioButton2());
    EXPECT_EQ(Edit1()->text(), QStringLiteral("żółw1"));

    // Typed while masked, so that the switch to visible below can show that masking changed only
    // the display and not the stored text.
    typePassword(QStringLiteral("ab"));
    QTest::mouseClick(RadioButton1(), Qt::LeftButton);
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(Edit1()->text(), QStringLiteral("ab")) << "shows exactly what was typed while hidden";
    EXPECT_EQ(QApplication::focusWidget(), RadioButton1());

    // A click on the selected button does not run the handler: a mode set behind its back stays.
    Edit1()->setEchoMode(QLineEdit::Password);
    QTest::mouseClick(RadioButton1(), Qt::LeftButton);
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Password);
    // Puts the box back in step with the checked radio button, so the next click has a real change
    // to make.
    Edit1()->setEchoMode(QLineEdit::Normal);

    QTest::mouseClick(RadioButton2(), Qt::LeftButton);
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Password);
    menuItem("mnuVisiblePassword")->trigger();
    EXPECT_EQ(QApplication::focusWidget(), RadioButton1());
    // The menu entries act as plain commands and never carry a check mark; the radio buttons alone
    // show the current mode.
    EXPECT_FALSE(menuItem("mnuVisiblePassword")->isChecked());
    EXPECT_FALSE(menuItem("mnuHiddenPassword")->isChecked());
}

TEST_F(Password, TabSelectsTheWholeText)
{
    createWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    BitWycofaj()->setFocus();
    // A real Tab key is needed: QLineEdit selects its text when the focus arrives by Tab, but not
    // after a plain setFocus call.
    QTest::keyClick(BitWycofaj(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Edit1());
    EXPECT_EQ(Edit1()->selectedText(), QStringLiteral("uzo"));
}

// While the box holds the default the program put there, a click into it selects all of it, whether the
// box had the focus or not, so typing replaces it; once the user has edited it, a click places the caret.
TEST_F(Password, AClickIntoTheUntouchedDefaultSelectsItAll)
{
    // Needed only by the run at the end, which must have a file to work on.
    writeFile(work / "letter.txt", "Dear all");
    createWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    const auto clickAt = [this](int x, bool dbl = false) {
        const QPoint at(x, Edit1()->height() / 2);
        QTest::mouseClick(Edit1(), Qt::LeftButton, Qt::NoModifier, at);
        if (dbl)
            QTest::mouseDClick(Edit1(), Qt::LeftButton, Qt::NoModifier, at);
        // Lets queued events run before the checks, so a selection made only after the click has
        // been handled still counts.
        QCoreApplication::processEvents();
    };
    // Just inside the right edge and well past the short default, where an ordinary click would
    // put the caret after the last letter. An x of 4 lands before the first.
    const int end = Edit1()->width() - 4;
    const struct {
        const char* name;
        bool focusedBefore;
        bool deselectedBefore; // the caret somewhere in the default, nothing selected
        int x;
        bool dbl;
    } cases[] = {
        {"focused, selected, click at the start", true, false, 4, false},
        {"focused, selected, click at the end", true, false, end, false},
        {"focused, caret placed, click", true, true, 4, false},
        {"focused, double click", true, true, 4, true},
        {"not focused, click", false, false, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.focusedBefore) {
            Edit1()->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), Edit1());
        } else {
            // Moves the focus out of the box, so that the click itself has to bring it back.
            BitDodaj()->setFocus();
        }
        // Setting the cursor position also drops any selection, which leaves the caret after the
        // first letter.
        if (c.deselectedBefore)
            Edit1()->setCursorPosition(1);
        clickAt(c.x, c.dbl);
        EXPECT_EQ(QApplication::focusWidget(), Edit1());
        EXPECT_EQ(Edit1()->selectedText(), QStringLiteral("uzo"));
    }

    // After Alt+S the focus stays in the box; the user clicks into it and types.
    Edit1()->setFocus();
    clickAt(end);
    for (const QChar ch : QStringLiteral("Zażółć")) {
        // Built by hand with key code 0 and the letter as text, so Polish letters arrive whatever
        // the keyboard layout. The first press replaces the selected default and the others append
        // to it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(Edit1(), &press);
    }
    EXPECT_EQ(Edit1()->text(), QStringLiteral("Zażółć")) << "typing replaced the default";

    // Edited: a click places the caret and selects nothing, focused or not.
    for (const bool focused : {true, false}) {
        if (focused)
            Edit1()->setFocus();
        else
            BitDodaj()->setFocus();
        clickAt(4);
        EXPECT_EQ(QApplication::focusWidget(), Edit1());
        EXPECT_TRUE(Edit1()->selectedText().isEmpty()) << focused;
        // A click at x = 4 lands before the first letter, hence position 0: the caret goes where
        // the user clicked.
        EXPECT_EQ(Edit1()->cursorPosition(), 0) << focused;
    }

    // A run puts the untouched default back: a click selects it again.
    click(BitDodaj());
    click(bitSzyfruj());
    // One message means the run finished; if it did not, the collected errors are printed to say
    // why.
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.errors.join(u'|').toStdString();
    ASSERT_EQ(Edit1()->text(), QStringLiteral("uzo"));
    Edit1()->setFocus();
    // Drops any selection first, so that the selection found below can only come from the click.
    Edit1()->setCursorPosition(2);
    clickAt(end);
    EXPECT_EQ(Edit1()->selectedText(), QStringLiteral("uzo"));
}

TEST_F(Password, ARunInHiddenModeResetsToTheDefaultStillMasked)
{
    // Written before the window is created, because the box is already expected to hold this
    // default when the window opens.
    writeSettings(QStringLiteral("[General]\nDefaultPassword=Żmija\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(Edit1()->text(), QStringLiteral("Żmija"));
    menuItem("mnuHiddenPassword")->trigger();
    click(BitDodaj());
    // Differs from the default, so finding Żmija after the run proves that the box was reset and
    // not merely left alone.
    typePassword(QStringLiteral("other"));
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(Edit1()->text(), QStringLiteral("Żmija"));
    // The reset replaces the text only; the display mode the user chose outlives the run.
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Password);
}

TEST_F(Password, AnEmptyDefaultLeavesTheBoxEmpty)
{
    // The key is present with nothing after it, which must count as a chosen empty default. Tests
    // that write no settings find “uzo” instead.
    writeSettings(QStringLiteral("[General]\nDefaultPassword=\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(Edit1()->text(), QString());
    click(BitDodaj());
    click(bitSzyfruj());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no password, no run";
    typePassword(QStringLiteral("p"));
    click(bitSzyfruj());
    // Exactly one message in total, so the earlier click without a password added none and the
    // entry was still there for this run.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(Edit1()->text(), QString());
}

TEST_F(Password, TheDefaultIsReadWholeCommasIncluded)
{
    // An INI reader such as QSettings takes an unquoted comma as a list separator, so the value
    // has to be put together again to come back as one password.
    writeSettings(QStringLiteral("[General]\nDefaultPassword=ab,cd\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(Edit1()->text(), QStringLiteral("ab,cd"));
    // Changed while the window is open. Only the reset after the run can bring the new value into
    // the box, as the window is not created again.
    writeSettings(QStringLiteral("[General]\nDefaultPassword=\"  x, y  \"\n"));
    click(BitDodaj());
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(Edit1()->text(), QStringLiteral("  x, y  ")) << "read anew after the run, spaces kept in quotes";
}
