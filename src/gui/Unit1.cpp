#include "gui/Unit1.h"

#include "core/cipher/Key.h"
#include "core/fs/File.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"
#include "gui/EncryptionField.h"
#include "gui/ErrorGuard.h"
#include "gui/FBrowse.h"
#include "gui/FieldRun.h"
#include "gui/FileDrop.h"
#include "gui/FileList.h"
#include "gui/IncomingFiles.h"
#include "gui/InputBlocker.h"
#include "gui/KeyPreview.h"
#include "gui/Settings.h"
#include "gui/WindowStyle.h"
#include "gui/help.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <utility>

using namespace morvel;

TForm1* Form1 = nullptr;

namespace {

constexpr int kSwShow = 5;
const char* const kPathProperty = "morvelPath";

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    completeForm();
    connectHandlers();
    // Key preview: the window sees every key of its controls first.
    new KeyPreview(this, [this](QObject* target, QKeyEvent* key) {
        int code = key->key();
        FormKeyDown(this, code, key->modifiers());
        if (target == FileLb && (code == Qt::Key_Return || code == Qt::Key_Enter)) {
            char ch = 13;
            guarded(this, [&] { FileLbKeyPress(FileLb, ch); });
            return ch == 0;
        }
        return false;
    });
    FileLb->viewport()->installEventFilter(this);
    ListBox->viewport()->installEventFilter(this);
    Edit1->installEventFilter(this);
    // Files dropped from a file manager join the field.
    new FileDrop(ListBox, [this](const std::vector<std::string>& paths) { filesDropped(paths); });
    FormCreate(this);
}

void TForm1::completeForm()
{
    // What the form description cannot say.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Colours of its own in every role, so no desktop theme mixes its own into them.
    setPalette(windowPalette());
    // Text 13 pixels high whatever the screen's resolution; a form's font has only a point size.
    QFont font = client->font();
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    client->setFont(font);
    // Labels sized to their text; a static text 125 × 20, or wider when the desktop's font needs it.
    for (QLabel* label : {Label7, Label8, Label2, Label3})
        label->adjustSize();
    for (QLabel* text : {StaticText1, StaticText2})
        text->resize(std::max(125, text->sizeHint().width()), 20);

    field_ = new EncryptionField(this);
    ListBox->setModel(field_);
    fillDefaultPassword();

    // The file list can be closed completely; the encryption field keeps the width its three buttons need,
    // so no drag can hide them.
    Panel3->setMinimumWidth(std::max(Panel3->minimumWidth(), fieldButtonsWidth()));
    Splitter1->setCollapsible(0, true);
    Splitter1->setCollapsible(1, false);
    Splitter1->setSizes({200, 447});
    // A drag to 30 pixels or less closes the file list completely.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (pos > 0 && pos <= 30)
            Splitter1->setSizes({0, Splitter1->width() - Splitter1->handleWidth()});
    });

    mnuEdit = mnuEditMenu->menuAction();
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuHelp = mnuHelpMenu->menuAction();
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));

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
    const QMargins margins = Panel3->layout()->contentsMargins();
    return margins.left() + BitWycofaj->geometry().right() + 1 + BitWymazuj->x() + margins.right();
}

void TForm1::connectHandlers()
{
    // Every handler runs behind the guard: an error reaches the error box, never Qt.
    auto on = [this](auto* sender, auto signal, void (TForm1::*handler)(QObject*)) {
        connect(sender, signal, this, [this, sender, handler] { guarded(this, [&] { (this->*handler)(sender); }); });
    };
    on(mnuDirectory, &QAction::triggered, &TForm1::mnuDirectoryClick);
    on(mnuAddAll, &QAction::triggered, &TForm1::mnuAddAllClick);
    on(mnuClear, &QAction::triggered, &TForm1::mnuClearClick);
    on(mnuRecall, &QAction::triggered, &TForm1::mnuRecallClick);
    on(mnuVisiblePassword, &QAction::triggered, &TForm1::mnuVisiblePasswordClick);
    on(mnuHiddenPassword, &QAction::triggered, &TForm1::mnuHiddenPasswordClick);
    on(mnuDelete, &QAction::triggered, &TForm1::mnuDeleteClick);
    on(mnuChangeName, &QAction::triggered, &TForm1::mnuChangeNameClick);
    on(mnuFAQ, &QAction::triggered, &TForm1::mnuFAQClick);
    on(mnuAutor, &QAction::triggered, &TForm1::mnuAutorClick);
    on(mnuExit, &QAction::triggered, &TForm1::mnuExitClick);
    on(BitWymazuj, &QPushButton::clicked, &TForm1::mnuClearClick);
    on(BitDodaj, &QPushButton::clicked, &TForm1::mnuAddAllClick);
    on(BitWycofaj, &QPushButton::clicked, &TForm1::mnuRecallClick);
    on(bitSzyfruj, &QPushButton::clicked, &TForm1::bitSzyfrujClick);
    on(bitRozszyfruj, &QPushButton::clicked, &TForm1::bitRozszyfrujClick);
    // A radio button's handler runs when it becomes selected, not on a click on the
    // button that is already selected.
    // Once the user has changed the password, a click places the caret as in any text box.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { passwordUntouched_ = false; });
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guarded(this, [&] { mnuVisiblePasswordClick(RadioButton1); });
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guarded(this, [&] { mnuHiddenPasswordClick(RadioButton2); });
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
    if (watched == Edit1 && event->type() == QEvent::FocusIn && passwordUntouched_) {
        // A mouse click would place the caret after focusing; the selection comes after it, so
        // the prefilled password is replaced by typing however the box was entered.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (passwordUntouched_ && Edit1->hasFocus())
                    Edit1->selectAll();
            },
            Qt::QueuedConnection);
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == FileLb->viewport()) {
            guarded(this, [&] { FileLbDblClick(FileLb); });
        } else if (watched == ListBox->viewport()) {
            guarded(this, [&] { ListBoxDblClick(ListBox); });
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

void TForm1::FormCreate(QObject* /*Sender*/)
{
    setLabelPath(Label1, FileLb->directory());
    Label2->hide();
    Label3->hide();
    bitSzyfruj->setEnabled(false);
    bitRozszyfruj->setEnabled(false);
    describeFileList();
}

void TForm1::describeFileList()
{
    // Screen readers name the file list by the label above it and the directory it shows; the other
    // controls' names and descriptions are in the form.
    FileLb->setAccessibleName(StaticText1->text() + QLatin1Char(' ') + Label1->text());
}

void TForm1::FormKeyDown(QObject* /*Sender*/, int& Key, Qt::KeyboardModifiers /*Shift*/)
{
    if (Key == Qt::Key_Escape) {
        // Closed after the key has been handled, so no control sees a deleted window.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TForm1::mnuExitClick(QObject* /*Sender*/)
{
    close();
}

// ---- encryption and decryption runs ----

void TForm1::bitSzyfrujClick(QObject* /*Sender*/)
{
    if (Edit1->text().isEmpty() || field_->empty())
        return;
    passwordBytes(Edit1->text()); // a password that cannot be used stops here, with nothing touched
    selectFieldRow(0);
    EncryptList();
}

void TForm1::bitRozszyfrujClick(QObject* /*Sender*/)
{
    if (Edit1->text().isEmpty() || field_->empty())
        return;
    passwordBytes(Edit1->text());
    if (!decryptionAgreed())
        return; // as if the button had not been pressed
    selectFieldRow(0);
    DecryptList();
}

bool TForm1::decryptionAgreed()
{
    std::optional<std::vector<std::size_t>> leftOut = agreeDecryption(this, *field_, Edit1->text());
    if (!leftOut)
        return false;
    leftOut_ = std::move(*leftOut);
    return true;
}

void TForm1::fillDefaultPassword()
{
    Edit1->clear();
    Edit1->setText(settings::defaultPassword());
    Edit1->selectAll();
    passwordUntouched_ = true;
}

void TForm1::EncryptList()
{
    runList(Direction::Encrypt);
}

void TForm1::DecryptList()
{
    runList(Direction::Decrypt);
}

void TForm1::selectFieldRow(int row)
{
    ListBox->setCurrentIndex(field_->index(row));
}

void TForm1::runList(Direction direction)
{
    std::vector<std::size_t> leftOut;
    if (direction == Direction::Decrypt)
        leftOut.swap(leftOut_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The clean-up that runs however the run ends.
    auto alwaysRun = [this] {
        QApplication::restoreOverrideCursor();
        bitSzyfruj->setEnabled(false);
        bitRozszyfruj->setEnabled(false);
        fillDefaultPassword();
    };
    FieldRunEnd end;
    try {
        // The run creates and removes files by the hundred; the list catches up once it has ended.
        const FileList::Pause listPaused(*FileLb);
        end = runField(this, *field_, direction, Edit1->text(), leftOut, [this](std::size_t row, const RunItem& files) {
            selectFieldRow(static_cast<int>(row));
            setLabelPath(Label2, files.source);
            setLabelPath(Label3, files.dest);
        });
    } catch (...) {
        alwaysRun();
        throw;
    }
    alwaysRun();
    if (end.outcome != FieldRunEnd::Outcome::Completed) {
        selectFieldRow(static_cast<int>(end.stoppedAt));
        if (end.outcome == FieldRunEnd::Outcome::Cancelled) {
            dialogs().message(this, end.message);
            return;
        }
        throw Error(end.message.toStdString());
    }

    FileLb->refresh();
    const std::size_t done = static_cast<std::size_t>(field_->size()) - leftOut.size();
    QString text = completionMessage(direction, done, FileLb->directory());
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
    UpdateCipherButtons();
}

// ---- working directory and file list ----

void TForm1::mnuDirectoryClick(QObject* /*Sender*/)
{
    if (!FolderBrowse1->Execute(this))
        return;
    showDirectory(nameBytes(FolderBrowse1->Directory));
}

void TForm1::showDirectory(const std::string& folder)
{
    FileLb->setDirectory(folder);
    // Linux has no short names: the label shows the directory as the system spells it.
    setLabelPath(Label1, FileLb->directory());
    describeFileList();
}

// ---- the encryption field ----

void TForm1::FileLbDblClick(QObject* /*Sender*/)
{
    const std::string path = FileLb->currentFilePath();
    if (path.empty())
        return;
    const EncryptionField::Added added = field_->add(path);
    if (!added.isNew)
        selectFieldRow(added.row);
    UpdateCipherButtons();
}

void TForm1::FileLbKeyPress(QObject* Sender, char& Key)
{
    if (Key == 13) {
        FileLbDblClick(Sender);
        Key = 0;
    }
}

void TForm1::mnuAddAllClick(QObject* /*Sender*/)
{
    field_->clear();
    if (FileLb->count() == 0)
        return; // the cipher buttons keep their states
    // The field fills in batches and the window shows each as the screen can; no click or key acts meanwhile.
    InputBlocker blocker;
    bool buttonsSet = false;
    field_->assign(FileLb->names(), [&] {
        if (!std::exchange(buttonsSet, true))
            UpdateCipherButtons(); // the first entry is in place from the first batch on
        QCoreApplication::processEvents();
    });
    UpdateCipherButtons();
}

void TForm1::mnuClearClick(QObject* /*Sender*/)
{
    field_->clear();
    bitSzyfruj->setEnabled(false);
    bitRozszyfruj->setEnabled(false);
}

void TForm1::mnuRecallClick(QObject* /*Sender*/)
{
    const QModelIndexList selected = ListBox->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int i = selected.constFirst().row();
    field_->remove(i);
    if (field_->size() > i)
        selectFieldRow(i);
    else if (i > 0)
        selectFieldRow(i - 1);
    else
        ListBox->clearSelection();
}

void TForm1::ListBoxDblClick(QObject* /*Sender*/)
{
    const QModelIndexList selected = ListBox->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const std::string file(field_->pathAt(selected.constFirst().row()));
    if (fileExists(file))
        ShellOpen(file, "", "", kSwShow);
}

void TForm1::UpdateCipherButtons()
{
    const bool encrypted = field_->firstEntryDirection() == Direction::Decrypt;
    bitSzyfruj->setEnabled(!encrypted);
    bitRozszyfruj->setEnabled(encrypted);
}

void ShellOpen(const std::string& file, const std::string& /*parameters*/, const std::string& /*directory*/,
               int /*showCommand*/)
{
    // A bare name is opened relative to the current directory; the desktop gets a full path.
    std::string path = file;
    if (path.empty() || path.front() != '/')
        path = joinPath(currentDir(), path);
    dialogs().openWithDesktop(QString::fromStdString(path));
}

// ---- password display ----

void TForm1::mnuVisiblePasswordClick(QObject* /*Sender*/)
{
    Edit1->setEchoMode(QLineEdit::Normal);
    RadioButton1->setChecked(true);
    RadioButton2->setChecked(false);
    RadioButton1->setFocus();
}

void TForm1::mnuHiddenPasswordClick(QObject* /*Sender*/)
{
    Edit1->setEchoMode(QLineEdit::Password);
    RadioButton1->setChecked(false);
    RadioButton2->setChecked(true);
    RadioButton2->setFocus();
}

// ---- file utilities ----

void TForm1::refreshFromLabel1()
{
    FileLb->clear();
    FileLb->setDirectory(labelPath(Label1));
}

void TForm1::mnuDeleteClick(QObject* /*Sender*/)
{
    const std::string name = nameBytes(dialogs().openFileName(this, OpenDialog1).value_or(QString()));
    if (!fileExists(name))
        return;
    File file(name);
    file.openForReadingAndWriting(); // a file that may not be written is not deleted
    file.close();
    file.remove();
    refreshFromLabel1();
    mnuClearClick(this);
}

void TForm1::mnuChangeNameClick(QObject* /*Sender*/)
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
    mnuClearClick(this);
}

// ---- help ----

void TForm1::mnuFAQClick(QObject* /*Sender*/)
{
    // A fresh window every time, freed however the showing ends.
    std::unique_ptr<TFhelp> window(new TFhelp);
    Fhelp = window.get();
    struct Forget {
        ~Forget() { Fhelp = nullptr; }
    } forget;
    window->setWindowModality(Qt::ApplicationModal);
    dialogs().execModal(*window);
}

void TForm1::mnuAutorClick(QObject* /*Sender*/)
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
    UpdateCipherButtons();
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
