// How the main window looks under any desktop theme: legible text, disabled buttons that look
// disabled, visible keyboard focus.
#include "support/Eventually.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>

using namespace morvel;
using namespace morvel::test;

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& c)
{
    // Undoes the sRGB curve for one channel from 0 to 1, so that the weights below apply to linear
    // light: 0.5 becomes about 0.214, while 0 and 1 stay as they are.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant. Equal colours
    // give 1, black and white 1.05 / 0.05 = 21, and the 0.05 keeps black from causing a division
    // by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A desktop theme with light text on dark grey, as a dark desktop gives Qt.
QPalette darkDesktop()
{
    // This constructor derives a whole palette from one button colour; the calls below then fix
    // the roles that matter here.
    QPalette p(QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(42, 42, 42));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    // Must follow the calls without a group, because those set the role in all groups and would
    // overwrite the disabled grey.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    return p;
}

// The colour behind a widget that paints no background of its own.
QColor backgroundOf(const QWidget* w)
{
    // Climbs to the nearest ancestor that fills its own background, or to the top-level window if
    // none does.
    while (w->parentWidget() && !w->autoFillBackground())
        w = w->parentWidget();
    return w->palette().color(QPalette::Active, QPalette::Window);
}

// Adds to the window fixture what the look tests share: restoring the palette, activating the
// window and reading a drawn pixel.
class Look : public WindowTest {
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        // The palette belongs to the application, not to the window, so a dark one left behind
        // would leak into later tests of the same process.
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
    void activate()
    {
        QApplication::setActiveWindow(form);
        // Keyboard focus, and the colours drawn for it, depend on the window being active, so the
        // tests must not go on before it is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    // Renders the widget into an image and reads one pixel. The point is in image pixels, which
    // match widget coordinates at a scale of 1.
    QColor pixel(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }
};

} // namespace

TEST_F(Look, EveryTextIsLegibleWhateverTheDesktopTheme)
{
    const struct {
        const char* name;
        QPalette desktop;
    } themes[] = {{"light", QApplication::style()->standardPalette()}, {"dark", darkDesktop()}};
    for (const auto& theme : themes) {
        // Set before the window is created, so that the window is built under this theme as it
        // would be on such a desktop.
        QApplication::setPalette(theme.desktop);
        writeFile(work / "a.txt", "a");
        createWindow();
        click(BitDodaj()); // Szyfruj enabled, Rozszyfruj disabled
        struct Pair {
            QString what;
            QColor text, background;
        };
        std::vector<Pair> pairs;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            const QString name = w->objectName();
            const QPalette& p = w->palette();
            // Hidden labels are skipped because nobody reads them, and Label1 because its fixed
            // colours are checked on their own below.
            if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible() && label != Label1()) {
                pairs.push_back({name, p.color(QPalette::WindowText), backgroundOf(label)});
            } else if (qobject_cast<QRadioButton*>(w)) {
                pairs.push_back({name, p.color(QPalette::WindowText), backgroundOf(w)});
            } else if (qobject_cast<QPushButton*>(w)) {
                // A disabled button is measured with its greyed caption, so disabled text has to
                // stay legible too.
                const auto group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
                pairs.push_back({name, p.color(group, QPalette::ButtonText), p.color(group, QPalette::Button)});
            } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w)) {
                // Both groups count, since a list or box keeps showing its text and selection
                // after it loses the focus.
                for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                    pairs.push_back({name, p.color(group, QPalette::Text), p.color(group, QPalette::Base)});
                    pairs.push_back({name + QStringLiteral(" selection"), p.color(group, QPalette::HighlightedText),
                                     p.color(group, QPalette::Highlight)});
                }
            } else if (qobject_cast<QMenuBar*>(w)) {
                pairs.push_back({name, p.color(QPalette::ButtonText), p.color(QPalette::Window)});
                pairs.push_back({name, p.color(QPalette::WindowText), p.color(QPalette::Window)});
                pairs.push_back({name + QStringLiteral(" highlighted"), p.color(QPalette::HighlightedText),
                                 p.color(QPalette::Highlight)});
            }
        }
        // Guards against an empty pass: if the search found few widgets, the loop below would
        // succeed while checking almost nothing.
        EXPECT_GT(pairs.size(), 15u);
        for (const Pair& pair : pairs) {
            // 4.5 is the WCAG AA minimum for normal text. On white, grey 118 reaches about 4.54
            // and passes, while grey 119 reaches about 4.48 and fails.
            EXPECT_GE(contrast(pair.text, pair.background), 4.5)
                << theme.name << ": " << pair.what.toStdString() << " " << pair.text.name().toStdString() << " on "
                << pair.background.name().toStdString();
        }
        // The directory label keeps the window's red on silver whatever the theme: colours the
        // window is drawn in, though they reach only 2.2:1.
        EXPECT_EQ(Label1()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(backgroundOf(Label1()), QColor(192, 192, 192));
        // Each theme gets a window of its own, so this one goes before the next turn sets another
        // palette and creates another.
        delete form.data();
    }
}

TEST_F(Look, DisabledButtonsLookDisabled)
{
    // Nothing has been added to the field, so both run buttons start disabled.
    createWindow();
    for (QPushButton* b : {bitSzyfruj(), bitRozszyfruj()}) {
        ASSERT_FALSE(b->isEnabled());
        const QPalette& p = b->palette();
        const QColor enabled = p.color(QPalette::Active, QPalette::ButtonText);
        const QColor disabled = p.color(QPalette::Disabled, QPalette::ButtonText);
        EXPECT_EQ(enabled, QColor(Qt::black));
        EXPECT_GT(luminance(disabled), luminance(enabled)) << "a greyed caption";
        // With a black enabled caption this asks for a disabled luminance of at least 0.05, as
        // (0.05 + 0.05) / 0.05 = 2. The legibility test limits the grey from the other side,
        // against the button's colour.
        EXPECT_GE(contrast(enabled, disabled), 2.0) << "greyed enough to see";
        const QImage normal = b->icon().pixmap(16, 16, QIcon::Normal).toImage();
        const QImage greyed = b->icon().pixmap(16, 16, QIcon::Disabled).toImage();
        // Compared as images, because QPixmap has no equality operator.
        EXPECT_NE(normal, greyed) << "a greyed glyph";
    }
}

TEST_F(Look, FocusIsVisibleAndTheCurrentItemIsNoSelection)
{
    for (const char* n : {"a.txt", "b.txt"})
        writeFile(work / n, n);
    createWindow();
    activate();
    const QColor highlight = form->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor inactiveHighlight = form->palette().color(QPalette::Inactive, QPalette::Highlight);
    // If the two colours were equal, the last selection check below could not tell a focused list
    // from an unfocused one.
    EXPECT_NE(highlight, inactiveHighlight);

    // A frame in the highlight colour round the list that has the focus.
    for (QAbstractItemView* list :
         {static_cast<QAbstractItemView*>(FileLb()), static_cast<QAbstractItemView*>(ListBox())}) {
        list->setFocus();
        EXPECT_EVENTUALLY(list->hasFocus());
        // One pixel in from the left edge and 20 down lies on the side of the frame, clear of the
        // corner.
        EXPECT_EQ(pixel(list, {1, 20}), highlight) << list->objectName().toStdString();
        Edit1()->setFocus();
        EXPECT_EVENTUALLY(!list->hasFocus());
        // The same pixel must lose the colour once the focus has gone, which ties the frame to the
        // focus.
        EXPECT_NE(pixel(list, {1, 20}), highlight) << list->objectName().toStdString();
    }

    // The current item of the file list, not selected: a dotted frame, no fill.
    FileLb()->setFocus();
    // Clear moves the current item without selecting it, the one state in which the two could be
    // confused.
    FileLb()->selectionModel()->setCurrentIndex(FileLb()->model()->index(1, 0), QItemSelectionModel::Clear);
    ASSERT_EQ(FileLb()->selectedCount(), 0);
    QRect item = FileLb()->visualRect(FileLb()->model()->index(1, 0));
    // visualRect gives viewport coordinates, so the viewport is grabbed and not the whole list
    // with its frame.
    QImage shown = FileLb()->viewport()->grab().toImage();
    const QColor base = FileLb()->palette().color(QPalette::Base);
    // Four pixels in from the right edge avoids both the dotted frame and the short file name.
    EXPECT_EQ(shown.pixelColor(item.right() - 4, item.center().y()), base) << "no fill";
    int dots = 0;
    for (int x = item.left(); x <= item.right(); ++x)
        dots += shown.pixelColor(x, item.top()) == QColor(Qt::black);
    // Counts black pixels along the item's top edge. A row 150 wide needs more than 50, which
    // leaves room for the gaps between dots.
    EXPECT_GT(dots, item.width() / 3) << "a dotted frame";

    // A selection in the highlight colour where the focus is, grey where it is not.
    FileLb()->selectionModel()->setCurrentIndex(FileLb()->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    item = FileLb()->visualRect(FileLb()->model()->index(0, 0));
    const QPoint background(item.right() - 4, item.center().y());
    EXPECT_EQ(FileLb()->viewport()->grab().toImage().pixelColor(background), highlight);
    ListBox()->setFocus();
    EXPECT_EVENTUALLY(!FileLb()->hasFocus());
    // The window is still active here and only the list has lost the focus, so the grey has to
    // follow the list's focus, not the window's activation.
    EXPECT_EQ(FileLb()->viewport()->grab().toImage().pixelColor(background), inactiveHighlight);

    // Buttons show the focus too.
    const QImage before = BitDodaj()->grab().toImage();
    // The picture before was taken while ListBox had the focus; taken after this call, it would
    // show the focus too and the comparison would prove nothing.
    BitDodaj()->setFocus();
    EXPECT_EVENTUALLY(BitDodaj()->hasFocus());
    EXPECT_NE(BitDodaj()->grab().toImage(), before);
}
