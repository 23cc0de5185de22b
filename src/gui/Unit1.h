// TForm1: the main window of Morvel: file list, encryption field, password and the runs.
#pragma once

#include "gui/Dialogs.h"

#include "core/run/Counterpart.h"

#include <QMainWindow>

#include <string>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QSplitter;
class TFolderBrowse;

namespace morvel {
class EncryptionField;
class FileList;
struct IncomingFiles;
} // namespace morvel

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // Controls, under the names the window gives them.
    QSplitter* Splitter1;
    QFrame* Panel1;
    morvel::FileList* FileLb;
    QFrame* Panel2;
    QFrame* Panel3;
    QListView* ListBox;
    QFrame* Panel5;
    QLabel* StaticText2;
    QFrame* Panel6;
    QPushButton* BitWymazuj;
    QPushButton* BitDodaj;
    QPushButton* BitWycofaj;
    QGroupBox* GroupBox1;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* bitSzyfruj;
    QPushButton* bitRozszyfruj;
    QFrame* Panel4;
    QLabel* Label1;
    QLabel* StaticText1;

    // The menu.
    QAction* mnuDirectory;
    QAction* mnuEdit;
    QAction* mnuAddAll;
    QAction* mnuClear;
    QAction* mnuRecall;
    QAction* mnuVisiblePassword;
    QAction* mnuHiddenPassword;
    QAction* mnuDelete;
    QAction* mnuChangeName;
    QAction* mnuHelp;
    QAction* mnuFAQ;
    QAction* mnuAutor;
    QAction* mnuExit;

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
    void buildPanels();
    void buildGroupBox();
    void buildMenu();
    void connectHandlers();
    void EncryptList();
    void DecryptList();
    void runList(morvel::Direction direction);
    void selectFieldRow(int row);
    void UpdateCipherButtons();
    void refreshFromLabel1();
    // Makes `folder` the working directory: the file list, the label and the controls' names.
    void showDirectory(const std::string& folder);
    void describeControls();
    static void setLabelPath(QLabel* label, const std::string& path);
    void filesDropped(const std::vector<std::string>& paths);
    void showRefusalsLater(const morvel::IncomingFiles& files);

    morvel::EncryptionField* field_;
};

extern TForm1* Form1;

// Opens `file` with the program the desktop associates with it; the result is not examined.
void ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory, int showCommand);
