#include "gui/help.h"

#include "core/fs/DataFiles.h"
#include "gui/ErrorGuard.h"
#include "gui/KeyPreview.h"
#include "gui/ScreenFit.h"
#include "gui/WindowStyle.h"
#include "rtf/TextFileLoad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <chrono>

TFhelp* Fhelp = nullptr;

namespace {

// A help file read within this time shows before the window is next drawn, as if nothing had waited
// for it; a longer load goes on while the window answers, and fills the viewer when it is done.
constexpr std::chrono::milliseconds kShowAtOnce{100};

// Points to the document's pixels, at 96 pixels per inch.
constexpr double pointsToPixels(double points)
{
    return points * 96.0 / 72.0;
}

// The text the viewer shows when the help file is missing.
QString builtInLines()
{
    return QStringLiteral(" \n") + QString(17, QLatin1Char(' ')) +
           QStringLiteral("Nie widzę  w katalogu programu pliku pomocy - ''Morvel.rtf''.\n\n") +
           QString(43, QLatin1Char(' ')) + QStringLiteral("Proszę dostarczyć mi ten plik!");
}

} // namespace

TFhelp::TFhelp(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Fhelp"));
    setWindowTitle(QStringLiteral("Plik pomocy"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The described size, or the free area of the screen when a desktop scale makes that smaller.
    resize(morvel::fittedSize(QSize(795, 415), morvel::availableArea(*this).size(), morvel::frameAllowance(*this)));
    QPalette background = palette();
    background.setColor(QPalette::Window, palette().color(QPalette::Dark)); // the button-shadow colour
    setPalette(background);
    QFont small = QApplication::font();
    small.setPixelSize(11);
    setFont(small);
    setToolTip(QStringLiteral("Klawisz <ESC> zamyka to okno"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    RichEdit1 = new QTextEdit(Panel1);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    QFont bold = QApplication::font();
    bold.setPixelSize(13);
    bold.setBold(true);
    RichEdit1->setFont(bold);
    RichEdit1->setReadOnly(true);
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The help text is written on white paper in dark colours: a dark desktop theme behind it
    // would leave its navy headings unreadable.
    RichEdit1->setPalette(morvel::windowPalette());
    RichEdit1->setPlainText(builtInLines());
    // The viewer takes the keys (arrows, Page Down, Ctrl+Home) from the moment the window shows.
    RichEdit1->setFocusPolicy(Qt::StrongFocus);
    RichEdit1->setFocus();
    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addWidget(RichEdit1);

    // Key preview: the window sees each key before its viewer does.
    new morvel::KeyPreview(this, [this](QObject*, QKeyEvent* key) {
        int code = key->key();
        FormKeyDown(this, code, key->modifiers());
        return false;
    });
}

// Declared here, where TextFileLoad is complete; destroying a load stops its thread.
TFhelp::~TFhelp() = default;

QString TFhelp::helpFilePath()
{
    return morvel::findDataFile(QStringLiteral("Morvel.rtf"));
}

void TFhelp::FormKeyDown(QObject* /*Sender*/, int& Key, Qt::KeyboardModifiers /*Shift*/)
{
    if (Key == Qt::Key_Escape)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFhelp::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    morvel::guarded(this, [&] { FormResize(this); });
}

void TFhelp::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Minimising and restoring change the size too.
    if (event->type() == QEvent::WindowStateChange)
        morvel::guarded(this, [&] { FormResize(this); });
}

void TFhelp::FormResize(QObject* Sender)
{
    FormShow(Sender);
}

void TFhelp::FormShow(QObject* /*Sender*/)
{
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setReadOnly(true);
    // Read-only drops the keyboard from the interaction; the reader moves with the keys.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // The paragraph at the selection: first line 25 pt in, the following ones 40 pt, and a
    // small right indent so no line runs into the scroll bar at any width.
    QTextBlockFormat paragraph;
    paragraph.setLeftMargin(pointsToPixels(40));
    paragraph.setTextIndent(pointsToPixels(-15));
    paragraph.setRightMargin(pointsToPixels(10));
    RichEdit1->textCursor().mergeBlockFormat(paragraph);

    const QString path = helpFilePath();
    if (QFileInfo(path).isFile()) {
        RichEdit1->clear();
        loadFile(path);
    }
}

void TFhelp::showFromTop()
{
    // The viewer's own cursor moved along with the text the load put in, to its end: the
    // text would open scrolled down to it.
    RichEdit1->moveCursor(QTextCursor::Start);
    RichEdit1->verticalScrollBar()->setValue(0);
    RichEdit1->horizontalScrollBar()->setValue(0);
}

void TFhelp::loadFile(const QString& path)
{
    // A resize while an earlier load runs starts over: the file is read again, as the resize asks.
    load_ = std::make_unique<morvel::TextFileLoad>(path, RichEdit1->font());
    if (load_->wait(kShowAtOnce)) {
        showLoaded();
        return;
    }
    showBusy(true);
    connect(load_.get(), &morvel::TextFileLoad::finished, this,
            [this] { morvel::guarded(this, [this] { showLoaded(); }); });
}

void TFhelp::showBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    QWidget* viewer = RichEdit1->viewport();
    if (busy) {
        viewerCursor_ = viewer->cursor();
        viewer->setCursor(Qt::BusyCursor);
    } else {
        viewer->setCursor(viewerCursor_);
    }
}

void TFhelp::showLoaded()
{
    const std::unique_ptr<morvel::TextFileLoad> load = std::move(load_);
    showBusy(false);
    std::unique_ptr<QTextDocument> loaded = load->take(); // or the load's error
    if (!loaded)
        return;
    // The viewer takes the document whole: made on the load's thread, it is swapped in, not copied.
    // The viewer deletes the document it made itself; those it was given are ours.
    const std::unique_ptr<QTextDocument> previous(RichEdit1->document()->parent() == RichEdit1 ? RichEdit1->document()
                                                                                               : nullptr);
    loaded->setParent(RichEdit1);
    RichEdit1->setDocument(loaded.release());
    showFromTop();
}

void TFhelp::FormClose(QObject* /*Sender*/)
{
    setResult(QDialog::Accepted);
}

void TFhelp::closeEvent(QCloseEvent* event)
{
    FormClose(this);
    event->accept();
    done(QDialog::Accepted);
}

void TFhelp::reject()
{
    close(); // every way of closing ends with the result OK
}
