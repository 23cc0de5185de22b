/*
 * Shows how far a run has come and passes on the user's wish to stop it. The run's owner calls
 * update with totals, from which speed, time left and the bar are worked out against a clock
 * started in the constructor. The button, the Escape key and closing the window all end in reject,
 * which asks for the stop but leaves the window open; taking it down is the owner's job.
 */
#include "ProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

namespace morvel {

// Divides by 1024 until the value drops below it: 1536 becomes 1.5 with unit 1, shown with the
// Polish decimal comma as "1,5 KiB". Plain bytes get no decimals.
QString formatBytes(std::uint64_t bytes)
{
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // The limit of 4 is the last index of units, so even the largest count stays inside the table,
    // in TiB.
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    return pl.toString(value, 'f', unit == 0 ? 0 : 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString formatDuration(std::int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Minutes are padded to two digits only after an hour part: 75 seconds give "1:15", 3675 give
    // "1:01:15".
    const auto h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    const QString mmss =
        QStringLiteral("%1:%2").arg(m, h ? 2 : 1, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h ? QStringLiteral("%1:%2").arg(h).arg(mmss) : mmss;
}

ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(QApplication::applicationName());
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* grid = new QGridLayout(this);
    // Builds one caption and value pair in grid row r. The dialog owns both labels, and the object
    // name lets the value be found from outside.
    auto row = [&](int r, const QString& caption, const char* name) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        value->setMinimumWidth(320);
        grid->addWidget(value, r, 1);
        return value;
    };
    file_ = row(0, QStringLiteral("Plik:"), "lblFile");
    count_ = row(1, QStringLiteral("Pliki:"), "lblCount");
    bytes_ = row(2, QStringLiteral("Przetworzono:"), "lblBytes");
    speed_ = row(3, QStringLiteral("Szybkość:"), "lblSpeed");
    left_ = row(4, QStringLiteral("Pozostało:"), "lblLeft");
    bar_ = new QProgressBar(this);
    // A fixed scale of thousandths, since byte counts can exceed the int that the bar works with.
    bar_->setRange(0, 1000);
    grid->addWidget(bar_, 5, 0, 1, 2);
    cancel_ = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel_->setObjectName(QStringLiteral("btnAnuluj"));
    grid->addWidget(cancel_, 6, 1, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::reject);
    clock_.start();
}

void ProgressDialog::update(const QString& file, std::size_t index, std::size_t count, std::uint64_t bytesDone,
                            std::uint64_t bytesTotal)
{
    file_->setText(file);
    count_->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    bytes_->setText(QStringLiteral("%1 z %2").arg(formatBytes(bytesDone), formatBytes(bytesTotal)));
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
    // During the first 50 ms the rate counts as zero, which avoids a wild figure or a division by
    // zero; the speed is then blank and the time left keeps its text.
    const double rate = seconds > 0.05 ? static_cast<double>(bytesDone) / seconds : 0.0;
    speed_->setText(rate > 0 ? formatBytes(static_cast<std::uint64_t>(rate)) + QStringLiteral("/s") : QString());
    // The second test keeps the unsigned subtraction from wrapping when more is done than the
    // total says. With 100 of 300 bytes done at 50 per second, 200 / 50 gives 4 seconds; adding
    // 0.5 rounds to the nearest second.
    if (rate > 0 && bytesTotal >= bytesDone)
        left_->setText(
            formatDuration(static_cast<std::int64_t>(static_cast<double>(bytesTotal - bytesDone) / rate + 0.5)));
    // 3 of 4 bytes give 750. A total of zero, as before it is known, leaves the bar at the start.
    bar_->setValue(
        bytesTotal ? static_cast<int>(1000.0 * static_cast<double>(bytesDone) / static_cast<double>(bytesTotal)) : 0);
}

void ProgressDialog::showCancelling()
{
    cancel_->setEnabled(false);
    left_->setText(QStringLiteral("przerywanie…"));
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the run closes this window when it has stopped
    reject();
}

void ProgressDialog::reject()
{
    // The dialog stays until the run has stopped; the run closes it.
    if (cancel_->isEnabled()) {
        // The button is disabled before the signal goes out, so a second request, even from inside
        // a handler, finds it disabled and emits nothing.
        showCancelling();
        emit cancelRequested();
    }
}

} // namespace morvel
