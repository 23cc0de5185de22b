// TForm1: the main window of Morvel: file list, encryption field, password and the runs. Its controls
// and menu are described in Unit1.ui; the class connects them to the handlers below.
#pragma once

#include "gui/Dialogs.h"

#include "core/run/Counterpart.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class TFolderBrowse;

namespace Ui {
class TForm1;
}

namespace morvel {
class EncryptionField;
class HandedFiles;
struct IncomingFiles;
} // namespace morvel

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Files handed over from outside the window: each becomes an entry as a double-click on it in the file
    // list would make it. With `followFirst`, the first one's folder becomes the working directory, as if
    // chosen with "Katalog".
    void addFiles(const std::vector<std::string>& paths, bool followFirst);
    // The files named on the command line: their entries, the first one's folder, and one message naming the
    // refused names once the event loop runs.
    void openFiles(const morvel::IncomingFiles& files);

    // Files another start of the program hands over (absolute paths): the window comes forward, and they join
    // the field as if dropped on it, once no run is in progress and no dialog is open.
    void receiveHandedFiles(const std::vector<std::string>& paths, const QString& activationToken);

    // The path a label carries (Label1, Label2, Label3), byte for byte.
    static std::string labelPath(const QLabel* label);

    // The entries of the encryption field, which ListBox shows.
    morvel::EncryptionField* encryptionField() const noexcept { return field_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Handlers, named for the control and event they answer.
    void FormCreate();
    void FormKeyDown(int& Key);
    void mnuExitClick();
    void bitSzyfrujClick();
    void bitRozszyfrujClick();
    void mnuDirectoryClick();
    void FileLbDblClick();
    void FileLbKeyPress(char& Key);
    void mnuAddAllClick();
    void mnuClearClick();
    void mnuRecallClick();
    void ListBoxDblClick();
    void mnuVisiblePasswordClick();
    void mnuHiddenPasswordClick();
    void mnuDeleteClick();
    void mnuChangeNameClick();
    void mnuFAQClick();
    void mnuAutorClick();

    void completeForm();
    // The width Panel3 needs to show the field's three buttons whole.
    int fieldButtonsWidth() const;
    void connectHandlers();
    void runList(morvel::Direction direction);
    // Asks what a decryption must settle first: false when it must not start. Sets leftOut_.
    bool decryptionAgreed();
    // Puts DefaultPassword in the password box, all of it selected, so typing replaces it.
    void fillDefaultPassword();
    void selectFieldRow(int row);
    void updateCipherButtons();
    void refreshFromLabel1();
    // Makes `folder` the working directory: the file list, the label and the file list's name.
    void showDirectory(const std::string& folder);
    void describeFileList();
    static void setLabelPath(QLabel* label, const std::string& path);
    void filesDropped(const std::vector<std::string>& paths);
    void showRefusalsLater(const morvel::IncomingFiles& files);

    // The controls and menu items of Unit1.ui, under the object names the window gives them.
    std::unique_ptr<Ui::TForm1> ui;
    // The components without a place in the window.
    morvel::FileDialogState OpenDialog1;
    morvel::FileDialogState SaveDialog1;
    TFolderBrowse* FolderBrowse1;

    morvel::EncryptionField* field_;
    morvel::HandedFiles* handed_;
    // The rows the next decryption leaves out: the user chose to decrypt only the files the password fits.
    std::vector<std::size_t> leftOut_;
    // The password box holds DefaultPassword as the program put it there: focus selects all of it.
    bool passwordUntouched_ = false;
};
