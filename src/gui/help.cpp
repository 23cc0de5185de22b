#include "gui/help.h"
#include "gui/ui_help.h"

#include "core/fs/DataFiles.h"
#include "gui/ErrorGuard.h"
#include "gui/KeyPreview.h"
#include "gui/ScreenFit.h"
#include "gui/WindowStyle.h"
#include "rtf/TextFileLoad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <chrono>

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
    , ui(std::make_unique<Ui::TFhelp>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The described size, or the free area of the screen when a desktop scale makes that smaller.
    resize(morvel::fittedSize(size(), morvel::availableArea(*this).size(), morvel::frameAllowance(*this)));
    morvel::setHelpColours(this, ui->RichEdit1);
    // Text sizes in pixels, which a form description cannot give.
    QFont small = QApplication::font();
    small.setPixelSize(11);
    setFont(small);
    QFont bold = QApplication::font();
    bold.setPixelSize(13);
    bold.setBold(true);
    ui->RichEdit1->setFont(bold);
    ui->RichEdit1->setPlainText(builtInLines());
    // The viewer takes the keys (arrows, Page Down, Ctrl+Home) from the moment the window shows.
    ui->RichEdit1->setFocus();

    // Key preview: the window sees each key before its viewer does.
    new morvel::KeyPreview(this, [this](QObject*, QKeyEvent* key) {
        int code = key->key();
        FormKeyDown(code);
        return false;
    });
}

// Declared here, where TextFileLoad is complete; destroying a load stops its thread.
TFhelp::~TFhelp() = default;

QString TFhelp::helpFilePath()
{
    return morvel::findDataFile(QStringLiteral("Morvel.rtf"));
}

void TFhelp::FormKeyDown(int& Key)
{
    if (Key == Qt::Key_Escape)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFhelp::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    morvel::guarded(this, [&] { FormResize(); });
}

void TFhelp::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Minimising and restoring change the size too.
    if (event->type() == QEvent::WindowStateChange)
        morvel::guarded(this, [&] { FormResize(); });
}

void TFhelp::FormResize()
{
    FormShow();
}

void TFhelp::FormShow()
{
    ui->RichEdit1->setAcceptRichText(true);
    ui->RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    ui->RichEdit1->setReadOnly(true);
    // Read-only drops the keyboard from the interaction; the reader moves with the keys.
    ui->RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // The paragraph at the selection: first line 25 pt in, the following ones 40 pt, and a
    // small right indent so no line runs into the scroll bar at any width.
    QTextBlockFormat paragraph;
    paragraph.setLeftMargin(pointsToPixels(40));
    paragraph.setTextIndent(pointsToPixels(-15));
    paragraph.setRightMargin(pointsToPixels(10));
    ui->RichEdit1->textCursor().mergeBlockFormat(paragraph);

    const QString path = helpFilePath();
    if (QFileInfo(path).isFile()) {
        ui->RichEdit1->clear();
        loadFile(path);
    }
}

void TFhelp::showFromTop()
{
    // The viewer's own cursor moved along with the text the load put in, to its end: the
    // text would open scrolled down to it.
    ui->RichEdit1->moveCursor(QTextCursor::Start);
    ui->RichEdit1->verticalScrollBar()->setValue(0);
    ui->RichEdit1->horizontalScrollBar()->setValue(0);
}

void TFhelp::loadFile(const QString& path)
{
    // A resize while an earlier load runs starts over: the file is read again, as the resize asks.
    load_ = std::make_unique<morvel::TextFileLoad>(path, ui->RichEdit1->font());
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
    QWidget* viewer = ui->RichEdit1->viewport();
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
    const std::unique_ptr<QTextDocument> previous(
        ui->RichEdit1->document()->parent() == ui->RichEdit1 ? ui->RichEdit1->document() : nullptr);
    loaded->setParent(ui->RichEdit1);
    ui->RichEdit1->setDocument(loaded.release());
    showFromTop();
}

void TFhelp::FormClose()
{
    setResult(QDialog::Accepted);
}

void TFhelp::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    done(QDialog::Accepted);
}

void TFhelp::reject()
{
    close(); // every way of closing ends with the result OK
}
