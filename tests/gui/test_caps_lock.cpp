// The Caps Lock warning beside the password box, with a stand-in for the keyboard's state.
#include "support/WindowFixture.h"

#include "gui/CapsLockSeam.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

using namespace morvel;
using namespace morvel::test;

namespace {

// Answers in place of the real keyboard with one of three states: on, off, or no value when the
// platform cannot tell. It starts as off.
class KeyboardStandIn final : public CapsLockState {
public:
    std::optional<bool> isOn() override { return on; }
    std::optional<bool> on = false;
};

class CapsLock : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        previous = seams::setCapsLockState(&keyboard);
        createWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    // The seam holds a pointer to the member keyboard, so the previous state must be put back
    // before the fixture is destroyed.
    void TearDown() override
    {
        WindowTest::TearDown();
        seams::setCapsLockState(previous);
    }
    QLabel* warning() const { return control<QLabel>("CapsLockLabel"); }
    bool warns() const { return !warning()->isHidden() && warning()->isVisible(); }

    KeyboardStandIn keyboard;
    CapsLockState* previous = nullptr;
};

const QString kWarning = QStringLiteral("Caps Lock jest włączony");

} // namespace

TEST_F(CapsLock, TheWarningShowsWhileThePasswordBoxHasTheFocusAndCapsLockIsOn)
{
    // Kept so that later checks can tell that the warning is added to this text and leaves it
    // exactly as it was.
    const QString description = Edit1()->accessibleDescription();
    EXPECT_FALSE(warns()) << "nothing before the box has the focus";

    keyboard.on = true;
    EXPECT_FALSE(warns()) << "Caps Lock alone: the box does not have the focus";
    Edit1()->setFocus();
    // The wait runs the event loop, which the window needs to notice the change. It ends as soon
    // as the condition holds, after 5 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return warns(); }, 5000));
    EXPECT_EQ(warning()->text(), kWarning);
    EXPECT_EQ(warning()->accessibleName(), kWarning);
    EXPECT_TRUE(Edit1()->accessibleDescription().endsWith(kWarning)) << "a screen reader hears it with the box";
    EXPECT_TRUE(Edit1()->accessibleDescription().startsWith(description));
    // Beside the box, inside the window, covering no other control.
    EXPECT_EQ(warning()->parentWidget(), Edit1()->parentWidget());
    // QRect::right() is x + width - 1: a box at 10 that is 100 wide has right() 109, so a label at
    // 110 passes.
    EXPECT_GT(warning()->x(), Edit1()->geometry().right());
    EXPECT_TRUE(warning()->parentWidget()->rect().contains(warning()->geometry()));
    for (QWidget* other : warning()->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != warning() && other->isVisible()) {
            EXPECT_FALSE(other->geometry().intersects(warning()->geometry()))
                << other->objectName().toStdString() << " " << other->x() << "," << other->y() << " " << warning()->x()
                << "," << warning()->y() << " " << warning()->width() << "x" << warning()->height();
        }
    }

    // No event is sent here, so the window has to find the new state by itself.
    keyboard.on = false; // switched off, also without a key reaching the box
    EXPECT_TRUE(QTest::qWaitFor([&] { return !warns(); }, 5000));
    EXPECT_EQ(Edit1()->accessibleDescription(), description);

    keyboard.on = true;
    QTest::keyClick(Edit1(), Qt::Key_CapsLock);
    EXPECT_TRUE(QTest::qWaitFor([&] { return warns(); }, 5000));
    RadioButton1()->setFocus(); // the focus leaves the box
    EXPECT_TRUE(QTest::qWaitFor([&] { return !warns(); }, 5000));
    EXPECT_EQ(Edit1()->accessibleDescription(), description);
}

TEST_F(CapsLock, WhereThePlatformDoesNotTellTheLettersTypedTell)
{
    keyboard.on = std::nullopt; // Wayland under Qt 6.4
    Edit1()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Edit1()->hasFocus(); }, 5000));
    QTest::keyClick(Edit1(), Qt::Key_CapsLock);
    EXPECT_FALSE(warns()) << "the key alone tells nothing of the state it left";

    struct Case {
        const char* typed;
        Qt::KeyboardModifiers modifiers;
        bool warns;
    };
    // The order matters, because all rows go to the same box and a digit keeps the previous
    // verdict: "1" expects true only because it follows "A". For letters the rule is that case and
    // Shift disagree, so "Ż" with Shift is normal and "ż" with Shift means Caps Lock is on.
    const Case cases[] = {
        {"A", Qt::NoModifier, true},     // a capital without Shift
        {"1", Qt::NoModifier, true},     // a digit has no case: the last word stands
        {"a", Qt::ShiftModifier, true},  // a small letter with Shift
        {"a", Qt::NoModifier, false},    // as typed normally
        {"Ż", Qt::ShiftModifier, false}, // Polish letters too
        {"ż", Qt::ShiftModifier, true},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        // The key code is left unknown, so only the text and the modifiers can decide. sendEvent
        // delivers at once, so no wait is needed before the check.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, c.modifiers, typed);
        QApplication::sendEvent(Edit1(), &press);
        EXPECT_EQ(warns(), c.warns) << c.typed << " with modifiers " << c.modifiers.toInt();
    }
    // Caps Lock pressed once the state is known switches it.
    QTest::keyClick(Edit1(), Qt::Key_CapsLock);
    // The last row left the warning on, so this press turns it off, while the same key at the
    // start, with no known state to switch, changed nothing.
    EXPECT_FALSE(warns());
}
