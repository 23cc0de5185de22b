// The progress window of a long run: file, count, bytes, speed, time left, and "Anuluj".
#pragma once

#include "gui/ThroughputEstimate.h"

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class ProgressWindow;
}

namespace morvel {

// Where a run is, as the progress window shows it.
struct RunProgress {
    QString file;          // the file being worked on, as the user knows it
    std::size_t index = 0; // its place in the run, from 0
    std::size_t count = 0; // the run's files
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
    double fraction = 0;               // of the run's work, files and bytes weighed
    std::optional<double> secondsLeft; // nothing while no estimate is within reason
};

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // `title` says what runs: "Szyfrowanie…" or "Rozszyfrowywanie…".
    explicit ProgressWindow(const QString& title, QWidget* parent = nullptr);
    ~ProgressWindow() override;

    void update(const RunProgress& progress);
    // Before a decryption: the password is being checked against file `index` of `count`; nothing
    // is changed yet.
    void showChecking(const QString& file, std::size_t index, std::size_t count);
    // Before the first file: the run looks at every file first, which takes a while for many.
    void showPlanning();
    // Shown once the user asked to stop and the run is winding down.
    void showCancelling();
    // Shown once every file is transformed and the run makes the last of them durable and deletes
    // their sources: the bar is full and the time left says nothing, so the window says what it waits
    // for, how much of it (`bytesToWrite` not yet on the disk), and that "Anuluj" can no longer stop it.
    void showCompleting(std::uint64_t bytesToWrite);
    // Whether the window was ever the active one: an activation asked for on show may still be on
    // its way when a short run closes it.
    bool wasActivated() const { return wasActivated_; }

signals:
    void cancelRequested();

protected:
    void reject() override;                       // Esc and "Anuluj" cancel the run
    void closeEvent(QCloseEvent* event) override; // so does closing the window
    void changeEvent(QEvent* event) override;

private:
    // Shows the rows of the file and the count (`fileRows`) and those of the bytes, the speed and the
    // time left (`runRows`), hides the others: a phase that has nothing true to say in a row shows none.
    void showRows(bool fileRows, bool runRows);

    // The labels, the bar and "Anuluj" of ProgressWindow.ui.
    std::unique_ptr<Ui::ProgressWindow> ui;
    QElapsedTimer clock_;
    ThroughputEstimate speed_; // the bytes per second shown
    bool completing_ = false;
    bool wasActivated_ = false;
};

} // namespace morvel
