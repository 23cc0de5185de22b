#include "gui/Unit1.h"

#include "core/cipher/Key.h"
#include "core/fs/File.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/run/Run.h"
#include "core/text/Names.h"
#include "gui/EncryptionField.h"
#include "gui/ErrorGuard.h"
#include "gui/FBrowse.h"
#include "gui/FileDrop.h"
#include "gui/FileList.h"
#include "gui/IncomingFiles.h"
#include "gui/KeyPreview.h"
#include "gui/RunWithProgress.h"
#include "gui/Settings.h"
#include "gui/WindowStyle.h"
#include "gui/help.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

using namespace morvel;

TForm1* Form1 = nullptr;

namespace {

const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
constexpr int kSwShow = 5;
const char* const kPathProperty = "morvelPath";

// The colour of an enabled control's text; a disabled one keeps the window's grey.
void setTextColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, color);
        p.setColor(group, QPalette::Text, color);
        p.setColor(group, QPalette::ButtonText, color);
    }
    w->setPalette(p);
}

void setBackground(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A panel with a sunken frame: a double lowered bevel, 2 pixels on each side.
QFrame* makePanel(QWidget* parent, const char* name, bool sunken = true)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    if (sunken) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(2);
    }
    panel->setAutoFillBackground(true);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& glyph, QRect at)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(at);
    QIcon icon;
    icon.addFile(glyph + QStringLiteral(".png"), QSize(16, 16), QIcon::Normal);
    if (QFile::exists(glyph + QStringLiteral("-disabled.png")))
        icon.addFile(glyph + QStringLiteral("-disabled.png"), QSize(16, 16), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    return button;
}

// What a screen reader calls the control a label describes: the label's words, without the
// colon or the arrow that point at the control.
QString describedBy(const QLabel* label)
{
    QString text = label->text();
    text.remove(QStringLiteral("==>>"));
    text = text.simplified();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// A static text is 125 × 20, or wider when the desktop's font needs it: never cut off.
void fitStaticText(QLabel* text)
{
    text->resize(std::max(125, text->sizeHint().width()), 20);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("\"Morvel\"  wer. 1.3"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Colours of its own in every role, so no desktop theme mixes its own into them.
    setPalette(windowPalette());
    setAutoFillBackground(true);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(650, 388);
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setBold(true);
    client->setFont(font);
    setCentralWidget(client);

    FolderBrowse1 = new TFolderBrowse(this);
    FolderBrowse1->setObjectName(QStringLiteral("FolderBrowse1"));
    OpenDialog1.filter = QStringLiteral("Dowolne pliki ( *.* )|*.*|Pliki tekstowe ( .txt )|.TXT");
    SaveDialog1.filter = QStringLiteral("Dowolne pliki ( *.* )|*.*|Pliki tekstowe ( .txt )|*.TXT");

    buildPanels();
    buildGroupBox();
    buildMenu();
    connectHandlers();
    applyWindowStyle(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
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
    // Files dropped from a file manager join the field.
    new FileDrop(ListBox, [this](const std::vector<std::string>& paths) { filesDropped(paths); });
    FormCreate(this);
}

void TForm1::buildPanels()
{
    QWidget* client = centralWidget();
    const QString glyphs = QStringLiteral(":/glyphs/");

    Panel4 = makePanel(client, "Panel4");
    Panel4->setGeometry(0, 0, 650, 36);
    setBackground(Panel4, kSilver);
    StaticText1 = makeLabel(Panel4, "StaticText1", QStringLiteral("Wybrany katalog:"), {16, 9});
    fitStaticText(StaticText1);
    setTextColor(StaticText1, kNavy);
    Label1 = makeLabel(Panel4, "Label1", QStringLiteral("brak"), {160, 9});
    Label1->setFixedSize(457, 18);
    Label1->setWordWrap(false);
    setTextColor(Label1, kRed);

    Splitter1 = new QSplitter(Qt::Horizontal, client);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setGeometry(0, 36, 650, 253);
    Splitter1->setHandleWidth(3);
    Splitter1->setOpaqueResize(false); // a line follows the mouse; the width changes on release

    Panel1 = makePanel(Splitter1, "Panel1");
    Panel1->setMinimumWidth(30);
    FileLb = new FileList(Panel1);
    FileLb->setObjectName(QStringLiteral("FileLb"));
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(4, 4, 4, 4);
    p1->addWidget(FileLb);

    Panel3 = makePanel(Splitter1, "Panel3");
    Panel3->setMinimumWidth(30);
    auto* p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(4, 4, 4, 4);
    p3->setSpacing(0);
    Panel5 = makePanel(Panel3, "Panel5", false);
    Panel5->setFixedHeight(24);
    setTextColor(Panel5, kNavy);
    StaticText2 = makeLabel(Panel5, "StaticText2", QStringLiteral("Pole szyfrowania:"), {8, 2});
    fitStaticText(StaticText2);
    field_ = new EncryptionField(this);
    ListBox = new QListView(Panel3);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setModel(field_);
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox->setDragEnabled(true);
    ListBox->setDragDropMode(QAbstractItemView::DragOnly);
    ListBox->setToolTip(QStringLiteral("2x klik otwiera plik"));
    ListBox->setUniformItemSizes(true);
    Panel6 = makePanel(Panel3, "Panel6", false);
    Panel6->setFixedHeight(32);
    BitWymazuj =
        makeButton(Panel6, "BitWymazuj", QStringLiteral("&Czyść"), glyphs + QStringLiteral("clear"), {16, 4, 82, 25});
    BitWymazuj->setToolTip(QStringLiteral("Wycofuje wszystkie pliki"));
    BitDodaj = makeButton(Panel6, "BitDodaj", QStringLiteral("&Dodaj wszystkie"), glyphs + QStringLiteral("addall"),
                          {120, 4, 145, 25});
    BitDodaj->setToolTip(QStringLiteral("Przenosi wszystkie pliki z katalogu"));
    BitWycofaj = makeButton(Panel6, "BitWycofaj", QStringLiteral("&Wycofaj"), glyphs + QStringLiteral("recall"),
                            {288, 4, 105, 25});
    BitWycofaj->setToolTip(QStringLiteral("Wycofuje zaznaczony plik"));
    p3->addWidget(Panel5);
    p3->addWidget(ListBox);
    p3->addWidget(Panel6);

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel3);
    Splitter1->setCollapsible(0, true);
    Splitter1->setCollapsible(1, false);
    Splitter1->setSizes({200, 447});
    // A drag to 30 pixels or less closes the file list completely.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (pos > 0 && pos <= 30)
            Splitter1->setSizes({0, Splitter1->width() - Splitter1->handleWidth()});
    });

    Panel2 = makePanel(client, "Panel2");
    Panel2->setGeometry(0, 289, 650, 99);
    Panel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    setBackground(Panel2, kSilver);
}

void TForm1::buildGroupBox()
{
    const QString glyphs = QStringLiteral(":/glyphs/");
    GroupBox1 = new QGroupBox(centralWidget());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(10, 296, 631, 81);
    setTextColor(GroupBox1, kNavy);
    GroupBox1->raise();

    Label7 = makeLabel(GroupBox1, "Label7", QStringLiteral("   Wprowadź hasło   ==>>  "), {8, 48});
    Label8 = makeLabel(GroupBox1, "Label8", QStringLiteral(" Widzialność hasła : "), {8, 20});
    Label2 = makeLabel(GroupBox1, "Label2", QString(), {8, 8});
    Label3 = makeLabel(GroupBox1, "Label3", QString(), {0, 64});

    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(200, 45, 121, 24);
    setTextColor(Edit1, Qt::black);
    Edit1->setText(settings::defaultPassword());

    RadioButton1 = new QRadioButton(QStringLiteral(" Hasło widoczne  "), GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(184, 20, 169, 17);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Hasło ukryte "), GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(355, 20, 142, 17);

    bitSzyfruj = makeButton(GroupBox1, "bitSzyfruj", QStringLiteral("&Szyfruj"), glyphs + QStringLiteral("encrypt"),
                            {504, 14, 107, 25});
    bitRozszyfruj = makeButton(GroupBox1, "bitRozszyfruj", QStringLiteral("&Rozszyfruj"),
                               glyphs + QStringLiteral("decrypt"), {504, 48, 107, 25});
    setTextColor(bitSzyfruj, Qt::black);
    setTextColor(bitRozszyfruj, Qt::black);

    // Panels, the group box and labels take no focus; Tab visits the controls in this order.
    setTabOrder(FileLb, ListBox);
    setTabOrder(ListBox, BitWymazuj);
    setTabOrder(BitWymazuj, BitDodaj);
    setTabOrder(BitDodaj, BitWycofaj);
    setTabOrder(BitWycofaj, Edit1);
    setTabOrder(Edit1, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, bitSzyfruj);
    setTabOrder(bitSzyfruj, bitRozszyfruj);
}

void TForm1::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto action = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuDirectory = action("mnuDirectory", QStringLiteral("&Katalog"));
    bar->addAction(mnuDirectory);

    auto* edit = bar->addMenu(QStringLiteral("&Edycja"));
    mnuEdit = edit->menuAction();
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuAddAll = action("mnuAddAll", QStringLiteral("&Dodaj wszystkie (do pola szyfrowania)"));
    mnuClear = action("mnuClear", QStringLiteral("&Czyść  (pole szyfrowania)"));
    mnuRecall = action("mnuRecall", QStringLiteral("&Wycofaj  (plik z pola szyfrowania)"));
    mnuVisiblePassword = action("mnuVisiblePassword", QStringLiteral("Hasło widoczne"));
    mnuHiddenPassword = action("mnuHiddenPassword", QStringLiteral("Hasło ukryte"));
    mnuDelete = action("mnuDelete", QStringLiteral("Zniszcz (dowolnie wybrany plik)"));
    mnuChangeName = action("mnuChangeName", QStringLiteral("Zmiana nazwy dowolnego pliku"));
    edit->addActions({mnuAddAll, mnuClear, mnuRecall});
    edit->addSeparator()->setObjectName(QStringLiteral("N2"));
    edit->addActions({mnuVisiblePassword, mnuHiddenPassword});
    edit->addSeparator()->setObjectName(QStringLiteral("N3"));
    edit->addActions({mnuDelete, mnuChangeName});

    auto* help = bar->addMenu(QStringLiteral("Po&moc"));
    mnuHelp = help->menuAction();
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuFAQ = action("mnuFAQ", QStringLiteral("Wskazówki pomocy"));
    mnuFAQ->setShortcut(QKeySequence(Qt::Key_F1));
    mnuFAQ->setShortcutContext(Qt::WindowShortcut);
    mnuAutor = action("mnuAutor", QStringLiteral("&Autor programu"));
    help->addAction(mnuFAQ);
    help->addSeparator()->setObjectName(QStringLiteral("N4"));
    help->addAction(mnuAutor);
    addAction(mnuFAQ); // F1 works wherever the focus is in the window

    mnuExit = action("mnuExit", QStringLiteral("Ko&niec"));
    bar->addAction(mnuExit);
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
    describeControls();
}

void TForm1::describeControls()
{
    // Screen readers name each control by the label that describes it and read its hint as
    // its description. The file list is described by the directory it shows.
    FileLb->setAccessibleName(describedBy(StaticText1) + QStringLiteral(": ") + Label1->text());
    ListBox->setAccessibleName(describedBy(StaticText2));
    ListBox->setAccessibleDescription(ListBox->toolTip());
    Label7->setBuddy(Edit1);
    Edit1->setAccessibleName(describedBy(Label7));
    for (QRadioButton* r : {RadioButton1, RadioButton2}) {
        r->setAccessibleName(r->text().trimmed());
        r->setAccessibleDescription(describedBy(Label8));
    }
    for (QPushButton* b : {BitWymazuj, BitDodaj, BitWycofaj, bitSzyfruj, bitRozszyfruj})
        b->setAccessibleDescription(b->toolTip());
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
    selectFieldRow(0);
    DecryptList();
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RunResult result;
    // The clean-up that runs however the run ends.
    auto alwaysRun = [this] {
        QApplication::restoreOverrideCursor();
        bitSzyfruj->setEnabled(false);
        bitRozszyfruj->setEnabled(false);
        Edit1->clear();
        Edit1->setText(settings::defaultPassword());
    };
    std::vector<RunItem> items;
    try {
        const Key key(passwordBytes(Edit1->text()));
        items = field_->plan(direction);
        // Planned whole before any file is touched: a refusal changes nothing.
        PlanOptions planning;
        planning.refuseHardLinks = direction == Direction::Encrypt;
        const RunPlan plan = planRun(items, planning);
        // The progress window names each file as the user added it, not as the field shows it.
        const RunDescription shown{runTitle(direction),
                                   [this](std::size_t i) { return displayName(field_->at(static_cast<int>(i)).path); }};
        // The run creates and removes files by the hundred; the list catches up once it has ended.
        const FileList::Pause listPaused(*FileLb);
        result = runWithProgress(this, shown, plan, key, RunOptions{}, [this, &items](std::size_t i) {
            selectFieldRow(static_cast<int>(i));
            setLabelPath(Label2, items[i].source);
            setLabelPath(Label3, items[i].dest);
        });
    } catch (...) {
        alwaysRun();
        throw;
    }
    alwaysRun();
    if (const auto& failure = result.failure) {
        // A batch may have started later entries; the failed one is the one to show.
        selectFieldRow(static_cast<int>(failure->index));
        if (failure->cancelled) {
            dialogs().message(this, cancelledRunMessage(direction, result.done, field_->size()));
            return;
        }
        // The error, and what it means for the files: which entries are done, which remain.
        throw Error(withFullStop(failure->text) + "\n" + runSummary(result, items));
    }

    FileLb->refresh();
    const QString first = direction == Direction::Encrypt ? QStringLiteral("Zakończono kodowanie  ")
                                                          : QStringLiteral("Zakończono rozkodowywanie  ");
    dialogs().message(this, first + QString::number(field_->size()) + QStringLiteral("   plików w katalogu: ") +
                                QStringLiteral("\r\n\r\n") + displayName(FileLb->directory()));
    field_->clear();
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
    describeControls();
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
    const int n = FileLb->count();
    QElapsedTimer sincePaint;
    sincePaint.start();
    for (int i = 0; i < n; ++i) {
        field_->add(FileLb->nameAt(i));
        // The user sees the field fill; painting at most every 30 ms keeps ten thousand
        // names from taking minutes.
        if (sincePaint.elapsed() >= 30 || i + 1 == n) {
            ListBox->repaint();
            sincePaint.restart();
        }
        UpdateCipherButtons();
    }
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
    const std::string& file = field_->at(selected.constFirst().row()).path;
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
    file.reset(); // a file that may not be written is not deleted
    file.close();
    file.erase();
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
    // Without an address the name stands alone, never a made-up one.
    QString text = QStringLiteral("     ") + settings::authorName() + QStringLiteral("     ");
    if (const QString address = settings::authorWebAddress(); !address.isEmpty())
        text += QStringLiteral("\r\n") + address;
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
