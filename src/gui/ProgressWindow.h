// The progress window of a long run: file, count, bytes, speed, time left, and "Anuluj".
#pragma once

#include "gui/ThroughputEstimate.h"

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace morvel {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // `title` says what runs: "Szyfrowanie…" or "Rozszyfrowywanie…".
    explicit ProgressWindow(const QString& title, QWidget* parent = nullptr);

    void update(const QString& file, std::size_t index, std::size_t count, std::uint64_t bytesDone,
                std::uint64_t bytesTotal);
    // Shown once the user asked to stop and the run is winding down.
    void showCancelling();

signals:
    void cancelRequested();

protected:
    void reject() override;                       // Esc and "Anuluj" cancel the run
    void closeEvent(QCloseEvent* event) override; // so does closing the window

private:
    QLabel* file_;
    QLabel* count_;
    QLabel* bytes_;
    QLabel* speed_;
    QLabel* left_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QElapsedTimer clock_;
    ThroughputEstimate estimate_;
};

} // namespace morvel
