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

    menuItem("mnuHiddenPassword")->trigger();
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit1()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, Edit1()), 'x');
    EXPECT_TRUE(RadioButton2()->isChecked());
    EXPECT_FALSE(RadioButton1()->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), RadioButton2());
    EXPECT_EQ(Edit1()->text(), QStringLiteral("żółw1"));

    typePassword(QStringLiteral("ab"));
    QTest::mouseClick(RadioButton1(), Qt::LeftButton);
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(Edit1()->text(), QStringLiteral("ab")) << "shows exactly what was typed while hidden";
    EXPECT_EQ(QApplication::focusWidget(), RadioButton1());

    // A click on the selected button does not run the handler: a mode set behind its back stays.
    Edit1()->setEchoMode(QLineEdit::Password);
    QTest::mouseClick(RadioButton1(), Qt::LeftButton);
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Password);
    Edit1()->setEchoMode(QLineEdit::Normal);

    QTest::mouseClick(RadioButton2(), Qt::LeftButton);
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Password);
    menuItem("mnuVisiblePassword")->trigger();
    EXPECT_EQ(QApplication::focusWidget(), RadioButton1());
    EXPECT_FALSE(menuItem("mnuVisiblePassword")->isChecked());
    EXPECT_FALSE(menuItem("mnuHiddenPassword")->isChecked());
}

TEST_F(Password, TabSelectsTheWholeText)
{
    createWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    BitWycofaj()->setFocus();
    QTest::keyClick(BitWycofaj(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Edit1());
    EXPECT_EQ(Edit1()->selectedText(), QStringLiteral("uzo"));
}

TEST_F(Password, ARunInHiddenModeResetsToTheDefaultStillMasked)
{
    writeSettings(QStringLiteral("[General]\nDefaultPassword=Żmija\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(Edit1()->text(), QStringLiteral("Żmija"));
    menuItem("mnuHiddenPassword")->trigger();
    click(BitDodaj());
    typePassword(QStringLiteral("other"));
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(Edit1()->text(), QStringLiteral("Żmija"));
    EXPECT_EQ(Edit1()->echoMode(), QLineEdit::Password);
}

TEST_F(Password, AnEmptyDefaultLeavesTheBoxEmpty)
{
    writeSettings(QStringLiteral("[General]\nDefaultPassword=\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(Edit1()->text(), QString());
    click(BitDodaj());
    click(bitSzyfruj());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no password, no run";
    typePassword(QStringLiteral("p"));
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(Edit1()->text(), QString());
}

TEST_F(Password, TheDefaultIsReadWholeCommasIncluded)
{
    writeSettings(QStringLiteral("[General]\nDefaultPassword=ab,cd\n"));
    writeFile(work / "f", "f");
    createWindow();
    EXPECT_EQ(Edit1()->text(), QStringLiteral("ab,cd"));
    writeSettings(QStringLiteral("[General]\nDefaultPassword=\"  x, y  \"\n"));
    click(BitDodaj());
    click(bitSzyfruj());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(Edit1()->text(), QStringLiteral("  x, y  ")) << "read anew after the run, spaces kept in quotes";
}
