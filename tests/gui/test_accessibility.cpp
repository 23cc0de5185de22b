// The main window as a screen reader sees it through Qt's accessibility interfaces (the ones
// the AT-SPI bridge publishes).
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace morvel;
using namespace morvel::test;

namespace {

class Accessibility : public WindowTest {
protected:
    // Qt owns the interface it returns, so callers must not delete it. The result can be null, and
    // name() and description() use it unchecked, so pass them only live widgets that have an
    // interface.
    static QAccessibleInterface* of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
    static QString name(QObject* o) { return of(o)->text(QAccessible::Name); }
    static QString description(QObject* o) { return of(o)->text(QAccessible::Description); }
};

} // namespace

TEST_F(Accessibility, EveryControlHasTheNameOfItsLabelAndItsHint)
{
    createWindow();
    // The two buttons at the end have an empty description on purpose: the comparison also fails
    // if one of them gains a hint.
    const struct {
        QWidget* control;
        const char* name;
        const char* description;
    } cases[] = {
        {ListBox(), "Pole szyfrowania", "2x klik otwiera plik"},
        {Edit1(), "Wprowadź hasło", "Liczą się tylko pierwsze cztery znaki hasła"},
        {RadioButton1(), "Hasło widoczne", "Widzialność hasła"},
        {RadioButton2(), "Hasło ukryte", "Widzialność hasła"},
        {BitWymazuj(), "Czyść", "Wycofuje wszystkie pliki"},
        {BitDodaj(), "Dodaj wszystkie", "Przenosi wszystkie pliki z katalogu"},
        {BitWycofaj(), "Wycofaj", "Wycofuje zaznaczony plik"},
        {bitSzyfruj(), "Szyfruj", ""},
        {bitRozszyfruj(), "Rozszyfruj", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name(c.control), QString::fromUtf8(c.name)) << c.control->objectName().toStdString();
        EXPECT_EQ(description(c.control), QString::fromUtf8(c.description)) << c.control->objectName().toStdString();
    }
    EXPECT_EQ(name(FileLb()), QStringLiteral("Wybrany katalog: ") + QString::fromStdString(work.path()));

    // The file list's name follows the directory it shows.
    const std::string other = work / "inny";
    ::mkdir(other.c_str(), 0755);
    // The answer is queued before the menu item is triggered, because the directory is asked for
    // during the trigger.
    dialogs.directories.push_back(QString::fromStdString(other));
    menuItem("mnuDirectory")->trigger();
    EXPECT_EQ(name(FileLb()), QStringLiteral("Wybrany katalog: ") + QString::fromStdString(other));

    // Nothing a user can act on is left without a name.
    int checked = 0;
    // Declared as std::function so that the lambda can call itself by name.
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* a) {
        const QAccessible::Role role = a->role();
        // The roles are listed beside focusable because a control can be usable without taking the
        // focus, as a menu item may be.
        const bool actsOn = a->state().focusable || role == QAccessible::MenuItem || role == QAccessible::PushButton ||
                            role == QAccessible::RadioButton || role == QAccessible::List ||
                            role == QAccessible::EditableText;
        // An invisible element is not checked itself, but the walk still goes down into its
        // children.
        if (actsOn && !a->state().invisible) {
            ++checked;
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << "role " << role << " of " << (a->object() ? a->object()->objectName().toStdString() : "?");
        }
        for (int i = 0; i < a->childCount(); ++i) {
            // List rows are skipped, so the walk does not grow with the number of files. A null
            // child is passed over.
            if (QAccessibleInterface* child = a->child(i); child && child->role() != QAccessible::ListItem)
                visit(child);
        }
    };
    visit(of(form));
    // A lower bound on the elements checked: without it, a walk that found nothing would pass.
    EXPECT_GE(checked, 13);
}

TEST_F(Accessibility, TheHiddenPasswordIsNotExposed)
{
    createWindow();
    typePassword(QStringLiteral("tajne1"));
    menuItem("mnuHiddenPassword")->trigger();
    QAccessibleInterface* box = of(Edit1());
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Wprowadź hasło"));
    // Looks for the beginning of the password, so showing only a part of it fails too.
    EXPECT_FALSE(box->text(QAccessible::Value).contains(QStringLiteral("tajne")));
    // A second way to the same contents: a screen reader can ask the text interface instead of the
    // value. The interface may be absent, hence the test for null.
    if (QAccessibleTextInterface* text = box->textInterface()) {
        EXPECT_FALSE(text->text(0, text->characterCount()).contains(QStringLiteral("tajne")));
    }
    menuItem("mnuVisiblePassword")->trigger();
    // The same interface must now give the password, which proves that the checks above did not
    // pass merely because the box was empty.
    EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("tajne1")) << "shown when the user shows it";
}
