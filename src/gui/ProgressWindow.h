// The progress window of a long run: file, count, bytes, speed, time left, and "Anuluj".
#pragma once

#include "gui/ThroughputEstimate.h"

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <memory>

namespace Ui {
class ProgressWindow;
}

namespace morvel {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // `title` says what runs: "Szyfrowanie…" or "Rozszyfrowywanie…".
    explicit ProgressWindow(const QString& title, QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // `bytesPending`: of the bytes done, those not yet durable; the time left counts them too.
    void update(const QString& file, std::size_t index, std::size_t count, std::uint64_t bytesDone,
                std::uint64_t bytesTotal, std::uint64_t bytesPending = 0);
    // Before a decryption: the password is being checked against file `index` of `count`; nothing
    // is changed yet.
    void showChecking(const QString& file, std::size_t index, std::size_t count);
    // Shown once the user asked to stop and the run is winding down.
    void showCancelling();
    // Shown once every file is transformed and the run makes the last of them durable and deletes
    // their sources: the bar is full and the time left says nothing, so the window says what it waits for.
    void showCompleting();

signals:
    void cancelRequested();

protected:
    void reject() override;                       // Esc and "Anuluj" cancel the run
    void closeEvent(QCloseEvent* event) override; // so does closing the window

private:
    // The labels, the bar and "Anuluj" of ProgressWindow.ui.
    std::unique_ptr<Ui::ProgressWindow> ui;
    QElapsedTimer clock_;
    ThroughputEstimate estimate_;
    bool completing_ = false;
};

} // namespace morvel
