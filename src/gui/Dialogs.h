// Every modal dialog and message box of the program, behind one interface that tests replace.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class QDialog;

namespace morvel {

// A file dialog's filter text ("description|pattern|...") and the entry last confirmed.
struct FileDialogState {
    QString filter;
    int filterIndex = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The plain message box: no icon, one OK, captioned with the application's title.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The error box: critical icon, one OK, captioned with the application's title.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // A warning with Yes and No, No the default (Enter, Escape and closing the box answer No);
    // true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    // A warning with one button for each of `answers` ("&" marks an access key); the answer at
    // `safe` is the default, and the one Escape and closing the box give. Returns the index chosen.
    virtual int askChoice(QWidget* parent, const QString& text, const QStringList& answers, int safe) = 0;
    // The folder chooser; nothing when cancelled.
    virtual std::optional<QString> chooseDirectory(QWidget* owner, const QString& title, const QString& preselect) = 0;
    // Open and save dialogs returning a full path; nothing when cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, FileDialogState& state) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, FileDialogState& state) = 0;
    // Opens a file with the program the desktop associates with it.
    virtual bool openWithDesktop(const QString& path) = 0;
    // Shows a dialog modally until it closes; returns its result.
    virtual int execModal(QDialog& dialog) = 0;
};

// A filter text "description|pattern|..." as Qt's name filters.
QStringList qtNameFilters(const QString& filter);

// The dialogs in use: the real ones unless a test installed its own.
Dialogs& dialogs();
// Installs `d` (not owned); nullptr restores the real dialogs.
void setDialogs(Dialogs* d);

} // namespace morvel
