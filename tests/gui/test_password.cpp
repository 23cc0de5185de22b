// The password box: display modes, the controls that switch them, and DefaultPassword.
#include "support/WindowFixture.h"

#include <QApplication>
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

TEST_F(Password, BothKindsOfControlSwitchTheModeAndMoveTheFocus)
{
    createWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    typePassword(QStringLiteral("żółw1"));

    form->mnuHiddenPassword->trigger();
    EXPECT_EQ(form->Edit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->Edit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form->Edit1), 'x');
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_FALSE(form->RadioButton1->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), form->RadioButton2);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("żółw1"));

    typePassword(QStringLiteral("ab"));
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton);
    EXPECT_EQ(form->Edit1->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("ab")) << "shows exactly what was typed while hidden";
    EXPECT_EQ(QApplication::focusWidget(), form->RadioButton1);

    // A click on the selected button does not run the handler: a mode set behind its back stays.
    form->Edit1->setEchoMode(QLineEdit::Password);
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton);
    EXPECT_EQ(form->Edit1->echoMode(), QLineEdit::Password);
    form->Edit1->setEchoMode(QLineEdit::Normal);

    QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
    EXPECT_EQ(form->Edit1->echoMode(), QLineEdit::Password);
    form->mnuVisiblePassword->trigger();
    EXPECT_EQ(QApplication::focusWidget(), form->RadioButton1);
    EXPECT_FALSE(form->mnuVisiblePassword->isChecked());
    EXPECT_FALSE(form->mnuHiddenPassword->isChecked());
}

TEST_F(Password, TabSelectsTheWholeText)
{
    createWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->BitWycofaj->setFocus();
    QTest::keyClick(form->BitWycofaj, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_EQ(form->Edit1->selectedText(), QStringLiteral("uzo"));
}

TEST_F(Password, ARunInHiddenModeResetsToTheDefaultStillMasked)
{
    writeSettings(QStringLiteral("[General]\nDefaultPassword=Żmija\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Żmija"));
    form->mnuHiddenPassword->trigger();
    click(form->BitDodaj);
    typePassword(QStringLiteral("other"));
    click(form->bitSzyfruj);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Żmija"));
    EXPECT_EQ(form->Edit1->echoMode(), QLineEdit::Password);
}

TEST_F(Password, AnEmptyDefaultLeavesTheBoxEmpty)
{
    writeSettings(QStringLiteral("[General]\nDefaultPassword=\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(form->Edit1->text(), QString());
    click(form->BitDodaj);
    click(form->bitSzyfruj);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no password, no run";
    typePassword(QStringLiteral("p"));
    click(form->bitSzyfruj);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(form->Edit1->text(), QString());
}

TEST_F(Password, TheDefaultIsReadWholeCommasIncluded)
{
    writeSettings(QStringLiteral("[General]\nDefaultPassword=ab,cd\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("ab,cd"));
    writeSettings(QStringLiteral("[General]\nDefaultPassword=\"  x, y  \"\n"));
    click(form->BitDodaj);
    click(form->bitSzyfruj);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("  x, y  ")) << "read anew after the run, spaces kept in quotes";
}
