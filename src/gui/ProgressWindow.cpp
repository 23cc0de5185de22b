#include "gui/ProgressWindow.h"

#include "core/text/Format.h"
#include "gui/ui_ProgressWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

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
    connect(ui->btnAnuluj, &QPushButton::clicked, this, &ProgressWindow::reject);
    clock_.start();
}

// Declared here, where Ui::ProgressWindow is complete.
ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::update(const QString& file, std::size_t index, std::size_t count, std::uint64_t bytesDone,
                            std::uint64_t bytesTotal, std::uint64_t bytesPending)
{
    ui->lblFile->setText(file);
    ui->lblCount->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    ui->lblBytes->setText(QStringLiteral("%1 z %2").arg(bytesText(bytesDone), bytesText(bytesTotal)));
    estimate_.sample(static_cast<double>(clock_.elapsed()) / 1000.0, bytesDone);
    const std::optional<double> rate = estimate_.bytesPerSecond();
    ui->lblSpeed->setText(rate ? bytesText(static_cast<std::uint64_t>(*rate)) + QStringLiteral("/s") : QString());
    if (const std::optional<double> left = estimate_.secondsLeft(bytesTotal, bytesPending);
        left && ui->btnAnuluj->isEnabled() && !completing_)
        ui->lblLeft->setText(QString::fromStdString(formatDuration(*left)));
    ui->bar->setValue(
        bytesTotal ? static_cast<int>(1000.0 * static_cast<double>(bytesDone) / static_cast<double>(bytesTotal)) : 0);
}

void ProgressWindow::showChecking(const QString& file, std::size_t index, std::size_t count)
{
    if (ui->lblPhase->isHidden()) {
        ui->lblPhase->setText(QStringLiteral("Sprawdzanie hasła…"));
        ui->lblPhase->show();
    }
    ui->lblFile->setText(file);
    ui->lblCount->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    ui->bar->setValue(count ? static_cast<int>(1000.0 * static_cast<double>(index) / static_cast<double>(count)) : 0);
}

void ProgressWindow::showCancelling()
{
    ui->btnAnuluj->setEnabled(false);
    ui->lblLeft->setText(QStringLiteral("przerywanie…"));
}

void ProgressWindow::showCompleting()
{
    if (completing_ || !ui->btnAnuluj->isEnabled())
        return; // "przerywanie…" stays what it is
    completing_ = true;
    ui->lblLeft->setText(QStringLiteral("Zapisywanie na dysk…"));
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
