#include "gui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace morvel {

QStringList qtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            // "*.*" means every name, also one without a dot; other patterns stay as written.
            if (p.trimmed() == QStringLiteral("*.*"))
                p = QStringLiteral("*");
        }
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

namespace {

// Qt's own file dialog opens too narrow for its detail columns ("19,…KiB"). Each time it has
// read a folder, every column gets at least the width its texts need (the name column at most
// 400 pixels) and the dialog grows until they all show; where the screen is too narrow for
// that, the name column gives up the difference (down to 120 pixels).
void fitColumnsOnLoad(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model)
        return; // a dialog of the desktop's own
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, view] {
        QHeaderView* header = view->header();
        const QAbstractItemView* asView = view; // sizeHintForColumn is public there
        int total = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            int needed = std::max(asView->sizeHintForColumn(c), header->sectionSizeHint(c));
            if (c == 0)
                needed = std::min(needed, 400);
            if (header->sectionSize(c) < needed)
                header->resizeSection(c, needed);
            total += header->sectionSize(c);
        }
        const int missing = total - view->viewport()->width();
        if (missing <= 0)
            return;
        int width = dialog.width() + missing;
        if (const QScreen* screen = dialog.screen())
            width = std::min(width, screen->availableGeometry().width());
        width = std::max(width, dialog.width());
        const int still = missing - (width - dialog.width());
        if (still > 0 && !header->isSectionHidden(0))
            header->resizeSection(0, std::max(120, header->sectionSize(0) - still));
        dialog.resize(width, dialog.height());
    });
}

std::optional<QString> runFileDialog(QWidget* parent, FileDialogState& state, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // A typed name that does not exist is accepted: the commands test existence themselves.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The descriptions already show their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = qtNameFilters(state.filter);
    dialog.setNameFilters(filters);
    if (state.filterIndex >= 0 && state.filterIndex < filters.size())
        dialog.selectNameFilter(filters[state.filterIndex]);
    // Patterns match without regard to case; hidden and system files are listed too.
    dialog.setFilter((dialog.filter() | QDir::Hidden | QDir::System) & ~QDir::CaseSensitive);
    fitColumnsOnLoad(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The dialog reports the filter as it shows it, without the hidden pattern part.
    const QString chosen = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (filters[i] == chosen || filters[i].startsWith(chosen + QStringLiteral(" (")))
            state.filterIndex = static_cast<int>(i);
    }
    return dialog.selectedFiles().constFirst();
}

void showBox(QMessageBox::Icon icon, QWidget* parent, QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool askBox(QWidget* parent, QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nie"));
    return box.exec() == QMessageBox::Yes;
}

// A message box clicks the button whose text begins with a typed letter, and a key still held (or
// repeated) from the click that led to the question lands in the box: only the access keys
// (Alt+letter), Tab, the arrows, Space, Enter and Escape answer it.
class StrayKeyGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool plainText = !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) &&
                                   !key->text().isEmpty() && key->text().front().isLetterOrNumber();
            if (key->isAutoRepeat() || plainText)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

int choiceBox(QWidget* parent, QString text, const QStringList& answers, int safe)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> buttons;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        // The safe answer is the rejecting one, so the platform puts it where a "No" goes.
        buttons.push_back(box.addButton(answers[i], i == safe ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    QPushButton* safeButton = buttons.at(static_cast<std::size_t>(safe));
    box.setDefaultButton(safeButton);
    box.setEscapeButton(safeButton);
    StrayKeyGuard guard;
    box.installEventFilter(&guard);
    for (QPushButton* button : buttons)
        button->installEventFilter(&guard);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    }
    return safe;
}

class QtDialogs final : public Dialogs {
public:
    bool askYesNo(QWidget* parent, const QString& text) override { return askBox(parent, text); }
    int askChoice(QWidget* parent, const QString& text, const QStringList& answers, int safe) override
    {
        return choiceBox(parent, text, answers, safe);
    }
    void message(QWidget* parent, const QString& text) override { showBox(QMessageBox::NoIcon, parent, text); }
    void error(QWidget* parent, const QString& text) override { showBox(QMessageBox::Critical, parent, text); }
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
    gDialogs = d ? d : &gQtDialogs;
}

} // namespace morvel
