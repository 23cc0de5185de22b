/*
 * Runs a TForm1 in temporary folders, drives it with mouse and key events, and reads the results
 * back from its list view and encryption field. SetUp redirects the settings folder and the
 * working directory but makes no window: a test calls writeSettings first if it needs settings,
 * then createWindow, before using helpers that reach into the form.
 */
#include "support/WindowFixture.h"

#include "core/fs/FileSystem.h"
#include "gui/EncryptionField.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace morvel::test {

void WindowTest::SetUp()
{
    // The working directory belongs to the whole process, so it is saved before the change and put
    // back in TearDown.
    startDir = currentDir();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
    changeDir(work.path());
}

void WindowTest::TearDown()
{
    // The QPointer is null if no window was made or it is already gone, and deleting null does
    // nothing. The window goes while the work folder is still current; the folders are removed
    // later, with the fixture's members.
    delete form.data();
    changeDir(startDir);
}

void WindowTest::createWindow()
{
    form = new TForm1;
    form->show();
    // Mouse helpers need a window that is on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
}

void WindowTest::writeSettings(const QString& iniText)
{
    QDir().mkpath(QString::fromStdString(config.path()) + QStringLiteral("/Morvel"));
    QFile f(QString::fromStdString(config.path()) + QStringLiteral("/Morvel/Morvel.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(iniText.toUtf8());
}

namespace {
// Gives an invalid index when no row has the name, which callers test with isValid.
QModelIndex findItem(FileList* list, const std::string& name)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->nameAt(i) == name)
            return list->model()->index(i, 0);
    }
    return {};
}
} // namespace

void WindowTest::clickFileItem(const std::string& name, Qt::KeyboardModifiers mods)
{
    const QModelIndex item = findItem(FileLb(), name);
    ASSERT_TRUE(item.isValid()) << "no file " << name << " in the list";
    // visualRect is in viewport coordinates, so the row must be scrolled into view and the click
    // sent to the viewport.
    FileLb()->scrollTo(item);
    QTest::mouseClick(FileLb()->viewport(), Qt::LeftButton, mods, FileLb()->visualRect(item).center());
}

void WindowTest::doubleClickFileItem(const std::string& name)
{
    clickFileItem(name);
    // Looked up again, since a model index should not be kept across events that may change the
    // model.
    const QModelIndex item = findItem(FileLb(), name);
    QTest::mouseDClick(FileLb()->viewport(), Qt::LeftButton, {}, FileLb()->visualRect(item).center());
}

void WindowTest::doubleClickFieldItem(int row)
{
    const QModelIndex index = form->encryptionField()->index(row);
    ASSERT_TRUE(index.isValid());
    const QPoint at = ListBox()->visualRect(index).center();
    QTest::mouseClick(ListBox()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(ListBox()->viewport(), Qt::LeftButton, {}, at);
}

void WindowTest::pressEnterInFileList()
{
    FileLb()->setFocus();
    QTest::keyClick(FileLb(), Qt::Key_Return);
}

void WindowTest::click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void WindowTest::typePassword(const QString& text)
{
    Edit1()->setFocus();
    Edit1()->selectAll();
    QTest::keyClick(Edit1(), Qt::Key_Delete);
    for (const QChar c : text) {
        // The key code is 0 because the line edit inserts the event's text, so letters such as "ż"
        // need no key of their own.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Edit1(), &press);
    }
}

QStringList WindowTest::fieldTexts() const
{
    QStringList texts;
    // data() without a role gives the display text, while fieldEntries reads the text stored in
    // the entry.
    for (int i = 0; i < fieldCount(); ++i)
        texts << form->encryptionField()->index(i).data().toString();
    return texts;
}

std::vector<std::string> WindowTest::fieldEntries() const
{
    std::vector<std::string> entries;
    for (int i = 0; i < fieldCount(); ++i)
        entries.push_back(form->encryptionField()->at(i).text);
    return entries;
}

int WindowTest::fieldCount() const
{
    return form->encryptionField()->size();
}

int WindowTest::fieldCurrentRow() const
{
    // Without a current item the index is invalid and the row is -1.
    return ListBox()->currentIndex().row();
}

bool WindowTest::fieldRowSelected(int row) const
{
    return ListBox()->selectionModel()->isRowSelected(row, {});
}

QStringList WindowTest::selectedFieldTexts() const
{
    QStringList texts;
    // The order is that of the selection, which need not be row order.
    for (const QModelIndex& index : ListBox()->selectionModel()->selectedRows())
        texts << index.data().toString();
    return texts;
}

void WindowTest::selectFieldRow(int row)
{
    ListBox()->setCurrentIndex(form->encryptionField()->index(row));
}

} // namespace morvel::test
