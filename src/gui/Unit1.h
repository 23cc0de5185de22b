// TForm1: the main window of Morvel: file list, encryption field, password and the runs. Its controls
// and menu are described in Unit1.ui; the class connects them to the handlers below.
#pragma once

#include "gui/Dialogs.h"
#include "gui/ui_Unit1.h"

#include "core/run/Counterpart.h"

#include <QMainWindow>

#include <string>
#include <vector>

class TFolderBrowse;

namespace morvel {
class EncryptionField;
struct IncomingFiles;
} // namespace morvel

class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // The controls and menu items of Unit1.ui are members under the names the window gives them
    // (Ui::TForm1); of the menu bar's two sub-menus, the items that open them:
    QAction* mnuEdit;
    QAction* mnuHelp;

    // Dialogs.
    morvel::FileDialogState OpenDialog1;
    morvel::FileDialogState SaveDialog1;
    TFolderBrowse* FolderBrowse1;

    // Handlers. Each takes the control that raised the event and does not look at it.
    void FormCreate(QObject* Sender);
    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void mnuExitClick(QObject* Sender);
    void bitSzyfrujClick(QObject* Sender);
    void bitRozszyfrujClick(QObject* Sender);
    void mnuDirectoryClick(QObject* Sender);
    void FileLbDblClick(QObject* Sender);
    void FileLbKeyPress(QObject* Sender, char& Key);
    void mnuAddAllClick(QObject* Sender);
    void mnuClearClick(QObject* Sender);
    void mnuRecallClick(QObject* Sender);
    void ListBoxDblClick(QObject* Sender);
    void mnuVisiblePasswordClick(QObject* Sender);
    void mnuHiddenPasswordClick(QObject* Sender);
    void mnuDeleteClick(QObject* Sender);
    void mnuChangeNameClick(QObject* Sender);
    void mnuFAQClick(QObject* Sender);
    void mnuAutorClick(QObject* Sender);

    // Files handed over from outside the window: each becomes an entry as a double-click on it in the file
    // list would make it. With `followFirst`, the first one's folder becomes the working directory, as if
    // chosen with "Katalog".
    void addFiles(const std::vector<std::string>& paths, bool followFirst);
    // The files named on the command line: their entries, the first one's folder, and one message naming the
    // refused names once the event loop runs.
    void openFiles(const morvel::IncomingFiles& files);

    // The path a label carries (Label1, Label2, Label3), byte for byte.
    static std::string labelPath(const QLabel* label);

    // The entries of the encryption field, which ListBox shows.
    morvel::EncryptionField* encryptionField() const noexcept { return field_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void completeForm();
    // The width Panel3 needs to show the field's three buttons whole.
    int fieldButtonsWidth() const;
    void connectHandlers();
    void EncryptList();
    void DecryptList();
    void runList(morvel::Direction direction);
    // Asks what a decryption must settle first: false when it must not start. Sets leftOut_.
    bool decryptionAgreed();
    // Puts DefaultPassword in the password box, all of it selected, so typing replaces it.
    void fillDefaultPassword();
    void selectFieldRow(int row);
    void UpdateCipherButtons();
    void refreshFromLabel1();
    // Makes `folder` the working directory: the file list, the label and the file list's name.
    void showDirectory(const std::string& folder);
    void describeFileList();
    static void setLabelPath(QLabel* label, const std::string& path);
    void filesDropped(const std::vector<std::string>& paths);
    void showRefusalsLater(const morvel::IncomingFiles& files);

    morvel::EncryptionField* field_;
    // The rows the next decryption leaves out: the user chose to decrypt only the files the password fits.
    std::vector<std::size_t> leftOut_;
    // The password box holds DefaultPassword as the program put it there: focus selects all of it.
    bool passwordUntouched_ = false;
};

extern TForm1* Form1;

// Opens `file` with the program the desktop associates with it; the result is not examined.
void ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory, int showCommand);
