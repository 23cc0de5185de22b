/*
 * Shows the program's message, file and folder dialogs through Qt, behind the Dialogs interface so
 * that another implementation can take their place. Callers reach the current one through
 * dialogs(), and setDialogs() exchanges it. Both file choosers go through runFileDialog, which
 * takes the filters from the caller's FileDialogState and writes the filter used back into it once
 * a file is accepted.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace morvel {
namespace {

// "Description|*.*|Other|*.TXT" → Qt's "Description (*.*)" list; patterns keep their text.
QStringList qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts go in pairs, and a last one without a partner is dropped: "Text|*.TXT;*.DOC|Rest"
    // gives just "Text (*.TXT *.DOC)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out;
}

std::optional<QString> runFileDialog(QWidget* parent, FileDialogState& state, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::AnyFile : QFileDialog::AnyFile);
    // The name of an existing file comes back without a question, so asking before it is
    // overwritten falls to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    dialog.setOption(QFileDialog::HideNameFilterDetails, false);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = qtFilters(state.filter);
    dialog.setNameFilters(filters);
    if (state.filterIndex >= 0 && state.filterIndex < filters.size())
        dialog.selectNameFilter(filters[state.filterIndex]);
    dialog.setFilter(dialog.filter() | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The next dialog with this state starts at the filter used last; a cancelled one leaves the
    // state as it was. A filter not in the list gives -1, which the range check above passes over.
    state.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().constFirst();
}

class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
        box.exec();
    }
    void error(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, parent);
        box.exec();
    }
    std::optional<QString> chooseDirectory(QWidget* owner, const QString& title, const QString& preselect) override
    {
        const QString dir = QFileDialog::getExistingDirectory(owner, title, preselect, QFileDialog::ShowDirsOnly);
        if (dir.isEmpty())
            return std::nullopt;
        return dir;
    }
    std::optional<QString> openFileName(QWidget* parent, FileDialogState& state) override
    {
        return runFileDialog(parent, state, QFileDialog::AcceptOpen);
    }
    std::optional<QString> saveFileName(QWidget* parent, FileDialogState& state) override
    {
        return runFileDialog(parent, state, QFileDialog::AcceptSave);
    }
    bool openWithDesktop(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    int execModal(QDialog& dialog) override { return dialog.exec(); }
};

QtDialogs gQtDialogs;
Dialogs* gDialogs = &gQtDialogs;

} // namespace

Dialogs& dialogs()
{
    return *gDialogs;
}

void setDialogs(Dialogs* d)
{
    // The pointer is not owned, so the object must outlive its use here; null brings the Qt
    // dialogs back.
    gDialogs = d ? d : &gQtDialogs;
}

} // namespace morvel
