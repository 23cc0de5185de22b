#include "gui/ProgressWindow.h"

#include "core/text/Format.h"

#include <QCloseEvent>
#include <QGridLayout>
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
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* grid = new QGridLayout(this);
    auto row = [&](int r, const QString& caption, const char* name) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        value->setMinimumWidth(320);
        grid->addWidget(value, r, 1);
        return value;
    };
    phase_ = new QLabel(this);
    phase_->setObjectName(QStringLiteral("lblPhase"));
    phase_->hide();
    grid->addWidget(phase_, 0, 0, 1, 2);
    file_ = row(1, QStringLiteral("Plik:"), "lblFile");
    count_ = row(2, QStringLiteral("Pliki:"), "lblCount");
    bytes_ = row(3, QStringLiteral("Przetworzono:"), "lblBytes");
    speed_ = row(4, QStringLiteral("Szybkość:"), "lblSpeed");
    left_ = row(5, QStringLiteral("Pozostało:"), "lblLeft");
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 1000);
    grid->addWidget(bar_, 6, 0, 1, 2);
    cancel_ = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel_->setObjectName(QStringLiteral("btnAnuluj"));
    grid->addWidget(cancel_, 7, 1, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);
    clock_.start();
}

void ProgressWindow::update(const QString& file, std::size_t index, std::size_t count, std::uint64_t bytesDone,
                            std::uint64_t bytesTotal, std::uint64_t bytesPending)
{
    file_->setText(file);
    count_->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    bytes_->setText(QStringLiteral("%1 z %2").arg(bytesText(bytesDone), bytesText(bytesTotal)));
    estimate_.sample(static_cast<double>(clock_.elapsed()) / 1000.0, bytesDone);
    const std::optional<double> rate = estimate_.bytesPerSecond();
    speed_->setText(rate ? bytesText(static_cast<std::uint64_t>(*rate)) + QStringLiteral("/s") : QString());
    if (const std::optional<double> left = estimate_.secondsLeft(bytesTotal, bytesPending);
        left && cancel_->isEnabled() && !completing_)
        left_->setText(QString::fromStdString(formatDuration(*left)));
    bar_->setValue(
        bytesTotal ? static_cast<int>(1000.0 * static_cast<double>(bytesDone) / static_cast<double>(bytesTotal)) : 0);
}

void ProgressWindow::showChecking(const QString& file, std::size_t index, std::size_t count)
{
    if (phase_->isHidden()) {
        phase_->setText(QStringLiteral("Sprawdzanie hasła…"));
        phase_->show();
    }
    file_->setText(file);
    count_->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    bar_->setValue(count ? static_cast<int>(1000.0 * static_cast<double>(index) / static_cast<double>(count)) : 0);
}

void ProgressWindow::showCancelling()
{
    cancel_->setEnabled(false);
    left_->setText(QStringLiteral("przerywanie…"));
}

void ProgressWindow::showCompleting()
{
    if (completing_ || !cancel_->isEnabled())
        return; // "przerywanie…" stays what it is
    completing_ = true;
    left_->setText(QStringLiteral("Zapisywanie na dysk…"));
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the run closes this window when it has stopped
    reject();
}

void ProgressWindow::reject()
{
    // The dialog stays until the run has stopped; the run closes it.
    if (cancel_->isEnabled()) {
        showCancelling();
        emit cancelRequested();
    }
}

} // namespace morvel
