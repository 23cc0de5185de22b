#include "gui/Unit1.h"
#include "gui/ui_Unit1.h"

#include "core/cipher/Key.h"
#include "core/fs/File.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"
#include "gui/CapsLockWarning.h"
#include "gui/EncryptionField.h"
#include "gui/ErrorGuard.h"
#include "gui/FBrowse.h"
#include "gui/FieldRun.h"
#include "gui/FileDrop.h"
#include "gui/FileList.h"
#include "gui/HandedFiles.h"
#include "gui/IncomingFiles.h"
#include "gui/InputBlocker.h"
#include "gui/KeyPreview.h"
#include "gui/Settings.h"
#include "gui/WindowStyle.h"
#include "gui/help.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <utility>

using namespace morvel;

namespace {

const char* const kPathProperty = "morvelPath";

// A press, release, double click or move of the left mouse button.
bool isLeftButtonEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton || (mouse->buttons() & Qt::LeftButton);
    }
    default:
        return false;
    }
}

// Opens `file` with the program the desktop associates with it; the result is not examined.
void ShellOpen(const std::string& file)
{
    // A bare name is opened relative to the current directory; the desktop gets a full path.
    std::string path = file;
    if (path.empty() || path.front() != '/')
        path = joinPath(currentDir(), path);
    dialogs().openWithDesktop(QString::fromStdString(path));
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    completeForm();
    connectHandlers();
    // Key preview: the window sees every key of its controls first.
    new KeyPreview(this, [this](QObject* target, QKeyEvent* key) {
        int code = key->key();
        FormKeyDown(code);
        if (target == ui->FileLb && (code == Qt::Key_Return || code == Qt::Key_Enter)) {
            char ch = 13;
            guarded(this, [&] { FileLbKeyPress(ch); });
            return ch == 0;
        }
        return false;
    });
    ui->FileLb->viewport()->installEventFilter(this);
    ui->ListBox->viewport()->installEventFilter(this);
    ui->Edit1->installEventFilter(this);
    // Files dropped from a file manager join the field.
    new FileDrop(ui->ListBox, [this](const std::vector<std::string>& paths) { filesDropped(paths); });
    new CapsLockWarning(ui->Edit1);
    handed_ = new HandedFiles(this, [this](const std::vector<std::string>& paths) { filesDropped(paths); });
    FormCreate();
}

// Declared here, where Ui::TForm1 is complete.
TForm1::~TForm1() = default;

void TForm1::completeForm()
{
    // What the form description cannot say.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Colours of its own in every role, so no desktop theme mixes its own into them.
    setPalette(windowPalette());
    setControlColours(this);
    // Text 13 pixels high whatever the screen's resolution; a form's font has only a point size.
    QFont font = ui->client->font();
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    ui->client->setFont(font);
    // Labels sized to their text; a static text 125 × 20, or wider when the desktop's font needs it.
    for (QLabel* label : {ui->Label7, ui->Label8, ui->Label2, ui->Label3})
        label->adjustSize();
    for (QLabel* text : {ui->StaticText1, ui->StaticText2})
        text->resize(std::max(125, text->sizeHint().width()), 20);

    field_ = new EncryptionField(this);
    ui->ListBox->setModel(field_);
    fillDefaultPassword();

    // The file list can be closed completely; the encryption field keeps the width its three buttons need,
    // so no drag can hide them.
    ui->Panel3->setMinimumWidth(std::max(ui->Panel3->minimumWidth(), fieldButtonsWidth()));
    ui->Splitter1->setCollapsible(0, true);
    ui->Splitter1->setCollapsible(1, false);
    ui->Splitter1->setSizes({200, 447});
    // A drag to 30 pixels or less closes the file list completely.
    connect(ui->Splitter1, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (pos > 0 && pos <= 30)
            ui->Splitter1->setSizes({0, ui->Splitter1->width() - ui->Splitter1->handleWidth()});
    });

    // Of the menu bar's two sub-menus, the items that open them.
    ui->mnuEditMenu->menuAction()->setObjectName(QStringLiteral("mnuEdit"));
    ui->mnuHelpMenu->menuAction()->setObjectName(QStringLiteral("mnuHelp"));

    // The components without a place in the window.
    FolderBrowse1 = new TFolderBrowse(this);
    FolderBrowse1->setObjectName(QStringLiteral("FolderBrowse1"));
    OpenDialog1.filter = QStringLiteral("Dowolne pliki ( *.* )|*.*|Pliki tekstowe ( .txt )|.TXT");
    SaveDialog1.filter = QStringLiteral("Dowolne pliki ( *.* )|*.*|Pliki tekstowe ( .txt )|*.TXT");

    applyWindowStyle(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

int TForm1::fieldButtonsWidth() const
{
    // The last button's right edge in Panel6, with as much room after it as the first has before it, inside
    // Panel3's frame and margins.
    const QMargins margins = ui->Panel3->layout()->contentsMargins();
    return margins.left() + ui->BitWycofaj->geometry().right() + 1 + ui->BitWymazuj->x() + margins.right();
}

void TForm1::connectHandlers()
{
    // Every handler runs behind the guard: an error reaches the error box, never Qt.
    auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded(this, [&] { (this->*handler)(); }); });
    };
    on(ui->mnuDirectory, &QAction::triggered, &TForm1::mnuDirectoryClick);
    on(ui->mnuAddAll, &QAction::triggered, &TForm1::mnuAddAllClick);
    on(ui->mnuClear, &QAction::triggered, &TForm1::mnuClearClick);
    on(ui->mnuRecall, &QAction::triggered, &TForm1::mnuRecallClick);
    on(ui->mnuVisiblePassword, &QAction::triggered, &TForm1::mnuVisiblePasswordClick);
    on(ui->mnuHiddenPassword, &QAction::triggered, &TForm1::mnuHiddenPasswordClick);
    on(ui->mnuDelete, &QAction::triggered, &TForm1::mnuDeleteClick);
    on(ui->mnuChangeName, &QAction::triggered, &TForm1::mnuChangeNameClick);
    on(ui->mnuFAQ, &QAction::triggered, &TForm1::mnuFAQClick);
    on(ui->mnuAutor, &QAction::triggered, &TForm1::mnuAutorClick);
    on(ui->mnuExit, &QAction::triggered, &TForm1::mnuExitClick);
    on(ui->BitWymazuj, &QPushButton::clicked, &TForm1::mnuClearClick);
    on(ui->BitDodaj, &QPushButton::clicked, &TForm1::mnuAddAllClick);
    on(ui->BitWycofaj, &QPushButton::clicked, &TForm1::mnuRecallClick);
    on(ui->bitSzyfruj, &QPushButton::clicked, &TForm1::bitSzyfrujClick);
    on(ui->bitRozszyfruj, &QPushButton::clicked, &TForm1::bitRozszyfrujClick);
    // A radio button's handler runs when it becomes selected, not on a click on the
    // button that is already selected.
    // Once the user has changed the password, a click places the caret as in any text box.
    connect(ui->Edit1, &QLineEdit::textEdited, this, [this] { passwordUntouched_ = false; });
    connect(ui->RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guarded(this, [&] { mnuVisiblePasswordClick(); });
    });
    connect(ui->RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guarded(this, [&] { mnuHiddenPasswordClick(); });
    });
}

std::string TForm1::labelPath(const QLabel* label)
{
    const QByteArray bytes = label->property(kPathProperty).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TForm1::setLabelPath(QLabel* label, const std::string& path)
{
    label->setProperty(kPathProperty, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    label->setText(displayName(path));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Edit1 && event->type() == QEvent::FocusIn && passwordUntouched_) {
        // A mouse click would place the caret after focusing; the selection comes after it, so
        // the prefilled password is replaced by typing however the box was entered.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (passwordUntouched_ && ui->Edit1->hasFocus())
                    ui->Edit1->selectAll();
            },
            Qt::QueuedConnection);
    }
    if (watched == ui->Edit1 && passwordUntouched_ && isLeftButtonEvent(event)) {
        // The focused box too: a click would only place the caret, and typing would append to the
        // default. While the default is untouched, any click selects it all and nothing else.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            ui->Edit1->setFocus(Qt::MouseFocusReason);
            ui->Edit1->selectAll();
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui->FileLb->viewport()) {
            guarded(this, [&] { FileLbDblClick(); });
        } else if (watched == ui->ListBox->viewport()) {
            guarded(this, [&] { ListBoxDblClick(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing asks nothing; the window is freed, which ends the program.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

// ---- start-up, keys, exit ----

void TForm1::FormCreate()
{
    setLabelPath(ui->Label1, ui->FileLb->directory());
    ui->Label2->hide();
    ui->Label3->hide();
    ui->bitSzyfruj->setEnabled(false);
    ui->bitRozszyfruj->setEnabled(false);
    describeFileList();
}

void TForm1::describeFileList()
{
    // Screen readers name the file list by the label above it and the directory it shows; the other
    // controls' names and descriptions are in the form.
    ui->FileLb->setAccessibleName(ui->StaticText1->text() + QLatin1Char(' ') + ui->Label1->text());
}

void TForm1::FormKeyDown(int& Key)
{
    if (Key == Qt::Key_Escape) {
        // Closed after the key has been handled, so no control sees a deleted window.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TForm1::mnuExitClick()
{
    close();
}

// ---- encryption and decryption runs ----

void TForm1::bitSzyfrujClick()
{
    const HandedFiles::Hold waitForTheRun(*handed_);
    if (ui->Edit1->text().isEmpty() || field_->empty())
        return;
    passwordBytes(ui->Edit1->text()); // a password that cannot be used stops here, with nothing touched
    runList(Direction::Encrypt);
}

void TForm1::bitRozszyfrujClick()
{
    const HandedFiles::Hold waitForTheRun(*handed_);
    if (ui->Edit1->text().isEmpty() || field_->empty())
        return;
    passwordBytes(ui->Edit1->text());
    if (!decryptionAgreed())
        return; // as if the button had not been pressed
    runList(Direction::Decrypt);
}

bool TForm1::decryptionAgreed()
{
    std::optional<std::vector<std::size_t>> leftOut = agreeDecryption(this, *field_, ui->Edit1->text());
    if (!leftOut)
        return false;
    leftOut_ = std::move(*leftOut);
    return true;
}

void TForm1::fillDefaultPassword()
{
    ui->Edit1->clear();
    ui->Edit1->setText(settings::defaultPassword());
    ui->Edit1->selectAll();
    passwordUntouched_ = true;
}

void TForm1::selectFieldRow(int row)
{
    ui->ListBox->setCurrentIndex(field_->index(row));
}

void TForm1::runList(Direction direction)
{
    std::vector<std::size_t> leftOut;
    if (direction == Direction::Decrypt)
        leftOut.swap(leftOut_);
    // A refused run gives the field back as the user left it.
    const QItemSelection selectedBefore = ui->ListBox->selectionModel()->selection();
    const QPersistentModelIndex currentBefore = ui->ListBox->currentIndex();
    selectFieldRow(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The clean-up that runs however the run ends.
    auto alwaysRun = [this] {
        QApplication::restoreOverrideCursor();
        ui->bitSzyfruj->setEnabled(false);
        ui->bitRozszyfruj->setEnabled(false);
        fillDefaultPassword();
    };
    FieldRunEnd end;
    try {
        // The run creates and removes files by the hundred; the list catches up once it has ended.
        const FileList::Pause listPaused(*ui->FileLb);
        end = runField(this, *field_, direction, ui->Edit1->text(), leftOut,
                       [this](std::size_t row, const RunItem& files) {
                           selectFieldRow(static_cast<int>(row));
                           setLabelPath(ui->Label2, files.source);
                           setLabelPath(ui->Label3, files.dest);
                       });
    } catch (...) {
        alwaysRun();
        throw;
    }
    if (end.outcome == FieldRunEnd::Outcome::Refused) {
        // Nothing was touched, so nothing in the window changes either: password, buttons, field
        // and selection stay as they were, and the user can correct what was refused.
        QApplication::restoreOverrideCursor();
        ui->ListBox->selectionModel()->setCurrentIndex(currentBefore, QItemSelectionModel::NoUpdate);
        ui->ListBox->selectionModel()->select(selectedBefore, QItemSelectionModel::ClearAndSelect);
        throw Error(end.message.toStdString());
    }
    alwaysRun();
    if (end.outcome == FieldRunEnd::Outcome::Cancelled) {
        // The done files' entries go; the rest stay, the one it stopped at selected, and the
        // buttons follow the first of them, so the user can go on.
        const auto stopped = std::lower_bound(end.notDone.begin(), end.notDone.end(), end.stoppedAt);
        const int stoppedRow = static_cast<int>(stopped - end.notDone.begin());
        field_->keepOnly(end.notDone);
        if (!field_->empty()) {
            selectFieldRow(std::min(stoppedRow, field_->size() - 1));
            updateCipherButtons();
        }
        dialogs().message(this, end.message);
        return;
    }
    if (end.outcome == FieldRunEnd::Outcome::Failed) {
        selectFieldRow(static_cast<int>(end.stoppedAt));
        throw Error(end.message.toStdString());
    }

    ui->FileLb->refresh();
    const std::size_t done = static_cast<std::size_t>(field_->size()) - leftOut.size();
    QString text = completionMessage(direction, done, ui->FileLb->directory());
    if (end.cancelTooLate)
        text += QStringLiteral("\r\n\r\n") + lateCancelMessage(direction);
    if (!leftOut.empty())
        text += QStringLiteral("\r\n\r\n") + leftOutMessage(leftOut.size());
    dialogs().message(this, text);
    if (leftOut.empty()) {
        field_->clear();
        return;
    }
    // The files the password did not fit wait for the right one.
    field_->keepOnly(leftOut);
    selectFieldRow(0);
    updateCipherButtons();
}

// ---- working directory and file list ----

void TForm1::mnuDirectoryClick()
{
    if (!FolderBrowse1->Execute(this))
        return;
    showDirectory(nameBytes(FolderBrowse1->Directory));
}

void TForm1::showDirectory(const std::string& folder)
{
    ui->FileLb->setDirectory(folder);
    // Linux has no short names: the label shows the directory as the system spells it.
    setLabelPath(ui->Label1, ui->FileLb->directory());
    describeFileList();
}

// ---- the encryption field ----

void TForm1::FileLbDblClick()
{
    const std::string path = ui->FileLb->currentFilePath();
    if (path.empty())
        return;
    const EncryptionField::Added added = field_->add(path);
    if (!added.isNew)
        selectFieldRow(added.row);
    updateCipherButtons();
}

void TForm1::FileLbKeyPress(char& Key)
{
    if (Key == 13) {
        FileLbDblClick();
        Key = 0;
    }
}

void TForm1::mnuAddAllClick()
{
    field_->clear();
    if (ui->FileLb->count() == 0)
        return; // the cipher buttons keep their states
    // The field fills in batches and the window shows each as the screen can; no click or key acts meanwhile.
    InputBlocker blocker;
    bool buttonsSet = false;
    field_->assign(ui->FileLb->names(), [&] {
        if (!std::exchange(buttonsSet, true))
            updateCipherButtons(); // the first entry is in place from the first batch on
        QCoreApplication::processEvents();
    });
    updateCipherButtons();
}

void TForm1::mnuClearClick()
{
    field_->clear();
    ui->bitSzyfruj->setEnabled(false);
    ui->bitRozszyfruj->setEnabled(false);
}

void TForm1::mnuRecallClick()
{
    const QModelIndexList selected = ui->ListBox->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int i = selected.constFirst().row();
    field_->remove(i);
    if (field_->size() > i)
        selectFieldRow(i);
    else if (i > 0)
        selectFieldRow(i - 1);
    else
        ui->ListBox->clearSelection();
}

void TForm1::ListBoxDblClick()
{
    const QModelIndexList selected = ui->ListBox->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const std::string file(field_->pathAt(selected.constFirst().row()));
    if (fileExists(file))
        ShellOpen(file);
}

void TForm1::updateCipherButtons()
{
    const bool encrypted = field_->firstEntryDirection() == Direction::Decrypt;
    ui->bitSzyfruj->setEnabled(!encrypted);
    ui->bitRozszyfruj->setEnabled(encrypted);
}

// ---- password display ----

void TForm1::mnuVisiblePasswordClick()
{
    ui->Edit1->setEchoMode(QLineEdit::Normal);
    ui->RadioButton1->setChecked(true);
    ui->RadioButton2->setChecked(false);
    ui->RadioButton1->setFocus();
}

void TForm1::mnuHiddenPasswordClick()
{
    ui->Edit1->setEchoMode(QLineEdit::Password);
    ui->RadioButton1->setChecked(false);
    ui->RadioButton2->setChecked(true);
    ui->RadioButton2->setFocus();
}

// ---- file utilities ----

void TForm1::refreshFromLabel1()
{
    ui->FileLb->clear();
    ui->FileLb->setDirectory(labelPath(ui->Label1));
}

void TForm1::mnuDeleteClick()
{
    const std::string name = nameBytes(dialogs().openFileName(this, OpenDialog1).value_or(QString()));
    if (!fileExists(name))
        return;
    File file(name);
    file.openForReadingAndWriting(); // a file that may not be written is not deleted
    file.close();
    file.remove();
    refreshFromLabel1();
    mnuClearClick();
}

void TForm1::mnuChangeNameClick()
{
    const auto from = dialogs().openFileName(this, OpenDialog1);
    if (!from)
        return;
    const auto to = dialogs().saveFileName(this, SaveDialog1);
    if (!to)
        return;
    File file(nameBytes(*from));
    if (!fileExists(file.name()))
        return;
    const std::string target = nameBytes(*to);
    if (target.empty() || target == "*.*")
        return;
    file.rename(target);
    refreshFromLabel1();
    mnuClearClick();
}

// ---- help ----

void TForm1::mnuFAQClick()
{
    // A fresh window every time, freed however the showing ends.
    const auto window = std::make_unique<TFhelp>();
    window->setWindowModality(Qt::ApplicationModal);
    dialogs().execModal(*window);
}

void TForm1::mnuAutorClick()
{
    // The second line is always there; without an address it says so rather than make one up.
    QString address = settings::authorWebAddress();
    if (address.isEmpty())
        address = QStringLiteral("(adres strony WWW nie jest ustawiony)");
    const QString text =
        QStringLiteral("     ") + settings::authorName() + QStringLiteral("     ") + QStringLiteral("\r\n") + address;
    dialogs().message(this, text);
}

// ---- files from outside the window: the command line, drops ----

void TForm1::addFiles(const std::vector<std::string>& paths, bool followFirst)
{
    if (paths.empty())
        return;
    for (const std::string& path : paths) {
        const EncryptionField::Added added = field_->add(path);
        if (!added.isNew)
            selectFieldRow(added.row);
    }
    updateCipherButtons();
    if (followFirst) {
        // The entries stay even when the folder cannot be listed.
        const std::string folder = dirName(paths.front());
        FolderBrowse1->Directory = displayName(folder);
        showDirectory(folder);
    }
}

void TForm1::openFiles(const IncomingFiles& files)
{
    guarded(this, [&] { addFiles(files.paths, true); });
    showRefusalsLater(files);
}

void TForm1::receiveHandedFiles(const std::vector<std::string>& paths, const QString& activationToken)
{
    bringForward(*this, activationToken);
    handed_->hand(paths);
}

void TForm1::filesDropped(const std::vector<std::string>& paths)
{
    // Dropped URLs are absolute paths; the working directory stays.
    const IncomingFiles files = sortIncoming(paths, std::string());
    guarded(this, [&] { addFiles(files.paths, false); });
    showRefusalsLater(files);
}

void TForm1::showRefusalsLater(const IncomingFiles& files)
{
    const QString text = refusalMessage(files.refused);
    if (text.isEmpty())
        return;
    // Not inside the drop, whose source waits for it to end, nor before the window is up.
    QMetaObject::invokeMethod(
        this, [this, text] { guarded(this, [&] { dialogs().message(this, text); }); }, Qt::QueuedConnection);
}
