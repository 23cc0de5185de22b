// The Caps Lock warning beside the password box, with a stand-in for the keyboard's state.
#include "support/WindowFixture.h"

#include "gui/CapsLockSeam.h"

#include <QTest>

using namespace morvel;
using namespace morvel::test;

namespace {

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
    const QString description = Edit1()->accessibleDescription();
    EXPECT_FALSE(warns()) << "nothing before the box has the focus";

    keyboard.on = true;
    EXPECT_FALSE(warns()) << "Caps Lock alone: the box does not have the focus";
    Edit1()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return warns(); }, 5000));
    EXPECT_EQ(warning()->text(), kWarning);
    EXPECT_EQ(warning()->accessibleName(), kWarning);
    EXPECT_TRUE(Edit1()->accessibleDescription().endsWith(kWarning)) << "a screen reader hears it with the box";
    EXPECT_TRUE(Edit1()->accessibleDescription().startsWith(description));
    // Beside the box, inside the window, covering no other control.
    EXPECT_EQ(warning()->parentWidget(), Edit1()->parentWidget());
    EXPECT_GT(warning()->x(), Edit1()->geometry().right());
    EXPECT_TRUE(warning()->parentWidget()->rect().contains(warning()->geometry()));
    for (QWidget* other : warning()->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != warning() && other->isVisible()) {
            EXPECT_FALSE(other->geometry().intersects(warning()->geometry()))
                << other->objectName().toStdString() << " " << other->x() << "," << other->y() << " " << warning()->x()
                << "," << warning()->y() << " " << warning()->width() << "x" << warning()->height();
        }
    }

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

TEST_F(CapsLock, APlatformThatDoesNotTellShowsNothing)
{
    keyboard.on = std::nullopt;
    Edit1()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit1()->hasFocus(); }, 5000));
    QTest::keyClick(Edit1(), Qt::Key_CapsLock);
    QTest::qWait(300); // a poll of the state has come and gone
    EXPECT_FALSE(warns());
}
