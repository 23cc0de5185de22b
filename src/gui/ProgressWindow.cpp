#include "gui/ProgressWindow.h"

#include "core/text/Format.h"
#include "gui/ui_ProgressWindow.h"

#include <QCloseEvent>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace morvel {

namespace {

QString bytesText(std::uint64_t bytes)
{
    return QString::fromStdString(formatBytes(bytes));
}

} // namespace

ProgressWindow::ProgressWindow(const QString& title, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ProgressWindow>())
{
    ui->setupUi(this);
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->lblPhase->hide(); // until a password check shows what it does
    // A row hidden in one phase keeps its place: the window does not change size between phases.
    for (QWidget* row : {ui->captionFile, ui->lblFile, ui->captionCount, ui->lblCount, ui->captionBytes, ui->lblBytes,
                         ui->captionSpeed, ui->lblSpeed, ui->captionLeft, ui->lblLeft}) {
        QSizePolicy policy = row->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        row->setSizePolicy(policy);
    }
    connect(ui->btnAnuluj, &QPushButton::clicked, this, &ProgressWindow::reject);
    clock_.start();
}

// Declared here, where Ui::ProgressWindow is complete.
ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::showRows(bool fileRows, bool runRows)
{
    for (QWidget* row : {ui->captionFile, ui->lblFile, ui->captionCount, ui->lblCount})
        row->setVisible(fileRows);
    for (QWidget* row : {ui->captionBytes, ui->lblBytes, ui->captionSpeed, ui->lblSpeed, ui->captionLeft, ui->lblLeft})
        row->setVisible(runRows);
}

void ProgressWindow::showPlanning()
{
    // No file is worked on yet, and nothing is written: only the phase and "Anuluj".
    if (ui->btnAnuluj->isEnabled())
        showRows(false, false);
    ui->lblPhase->setText(QStringLiteral("Sprawdzanie plików przed rozpoczęciem…"));
    ui->lblPhase->show();
}

void ProgressWindow::update(const RunProgress& progress)
{
    if (!completing_)
        ui->lblPhase->hide(); // planned
    showRows(true, true);
    ui->lblFile->setText(progress.file);
    ui->lblCount->setText(QStringLiteral("%1 / %2").arg(progress.index + 1).arg(progress.count));
    ui->lblBytes->setText(QStringLiteral("%1 z %2").arg(bytesText(progress.bytesDone), bytesText(progress.bytesTotal)));
    speed_.sample(static_cast<double>(clock_.elapsed()) / 1000.0, progress.bytesDone);
    const std::optional<double> rate = speed_.bytesPerSecond();
    ui->lblSpeed->setText(rate ? bytesText(static_cast<std::uint64_t>(*rate)) + QStringLiteral("/s") : QString());
    if (progress.secondsLeft && ui->btnAnuluj->isEnabled() && !completing_)
        ui->lblLeft->setText(QString::fromStdString(formatDuration(*progress.secondsLeft)));
    // The bar weighs files and bytes: a run of empty files moves it too.
    ui->bar->setValue(completing_ ? ui->bar->maximum()
                                  : static_cast<int>(std::clamp(progress.fraction, 0.0, 1.0) * ui->bar->maximum()));
}

void ProgressWindow::showChecking(const QString& file, std::size_t index, std::size_t count)
{
    // Files are read, nothing is written: no bytes processed, no speed, no time left to tell.
    if (ui->btnAnuluj->isEnabled())
        showRows(true, false);
    ui->lblPhase->setText(QStringLiteral("Sprawdzanie hasła…"));
    ui->lblPhase->show();
    ui->lblFile->setText(file);
    ui->lblCount->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    ui->bar->setValue(count ? static_cast<int>(1000.0 * static_cast<double>(index) / static_cast<double>(count)) : 0);
}

void ProgressWindow::showCancelling()
{
    ui->btnAnuluj->setEnabled(false);
    ui->lblLeft->setText(QStringLiteral("przerywanie…"));
    ui->captionLeft->show(); // also where the phase hid it
    ui->lblLeft->show();
}

void ProgressWindow::showCompleting(std::uint64_t bytesToWrite)
{
    if (!completing_ && !ui->btnAnuluj->isEnabled())
        return; // "przerywanie…" stays what it is: the run stops, or ends, as it may
    if (!completing_) {
        completing_ = true;
        ui->lblLeft->setText(QStringLiteral("Zapisywanie na dysk…"));
        ui->bar->setValue(ui->bar->maximum());
        // Every file is transformed: what is left can only be finished, and the button says so
        // instead of taking a click that would do nothing.
        ui->btnAnuluj->setEnabled(false);
        ui->lblPhase->setWordWrap(true);
        ui->lblPhase->show();
    }
    ui->lblPhase->setText(
        bytesToWrite > 0
            ? QStringLiteral("Wszystkie pliki są przetworzone; na dysk trzeba jeszcze zapisać %1. Tego nie można "
                             "już przerwać.")
                  .arg(bytesText(bytesToWrite))
            : QStringLiteral("Wszystkie pliki są przetworzone i zapisane; usuwanie plików źródłowych. Tego nie można "
                             "już przerwać."));
}

void ProgressWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        wasActivated_ = true;
    QDialog::changeEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the run closes this window when it has stopped
    reject();
}

void ProgressWindow::reject()
{
    // The dialog stays until the run has stopped; the run closes it.
    if (ui->btnAnuluj->isEnabled()) {
        showCancelling();
        emit cancelRequested();
    }
}

} // namespace morvel
