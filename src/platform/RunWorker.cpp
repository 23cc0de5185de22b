/*
 * Runs the transforms on a second thread while the calling thread spins a local event loop, so
 * windows keep painting but user input reaches only the progress dialog. The run reports through
 * Observer into the atomics of Shared, and a timer on the calling thread polls these and passes
 * them to the fileStarted callback and the dialog. Cancelling goes the other way, as a flag the
 * run reads through Observer. The function waits for the thread before it returns, because the
 * worker uses its locals by reference.
 */
#include "RunWorker.h"

#include "Codepage.h"
#include "ProgressDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace morvel {
namespace {

// Milliseconds to sleep after each report of bytes; zero means no sleep.
std::atomic<long long> gThrottleMs{0};

// What the worker tells the window; read by the window's timer.
struct Shared {
    std::atomic<std::size_t> index{0};
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<std::uint64_t> bytesTotal{0};
    std::atomic<bool> cancel{false};
    // An index of 0 could mean the first file or nothing yet; this flag tells the two apart.
    std::atomic<bool> started{false};
};

class Observer final : public RunObserver {
public:
    explicit Observer(Shared& shared)
        : shared_(shared)
    {
    }
    void fileStarted(std::size_t index) override
    {
        shared_.index = index;
        shared_.started = true;
    }
    void bytesDone(std::uint64_t bytes) override
    {
        // Each call brings an increment, which is added up here, while totalBytes replaces its
        // value.
        shared_.bytesDone += bytes;
        if (const long long ms = gThrottleMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void totalBytes(std::uint64_t bytes) override { shared_.bytesTotal = bytes; }
    bool cancelRequested() override { return shared_.cancel.load(); }

private:
    Shared& shared_;
};

// Swallows the user's input to every window but the progress window while a run works.
class InputBlocker final : public QObject {
public:
    explicit InputBlocker(QWidget* allowed)
        : allowed_(allowed)
    {
    }
    // Null until the dialog exists, and then every widget is blocked. QPointer also turns null by
    // itself when the dialog is deleted, so the filter never compares against a dead one.
    QPointer<QWidget> allowed_;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::Drop:
            break;
        // Painting, timers and all other events must get through, or the windows would freeze.
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Events for a native window come back to its widget; that one is judged.
        if (!widget || (allowed_ && (widget == allowed_ || allowed_->isAncestorOf(widget))))
            return false;
        // Close events start out accepted, so filtering one out is not enough: Qt would still
        // close the window unless it is ignored.
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }
};

} // namespace

RunResult runWithProgress(QWidget* window, const std::vector<RunItem>& items, const Key& key, const RunOptions& options,
                          const std::function<void(std::size_t)>& fileStarted)
{
    Shared shared;
    RunResult result;
    Observer observer(shared);

    // Only prepares the thread; the lambda runs after start. Until wait has returned, result
    // belongs to the worker.
    QThread* worker = QThread::create([&] { result = runTransforms(items, key, options, &observer); });
    ProgressDialog* progress = nullptr;
    InputBlocker blocker(nullptr);
    qApp->installEventFilter(&blocker);

    // The window follows the run ten times a second, not once per file: ten thousand small
    // files must not cost ten thousand repaints.
    std::size_t shown = items.size();
    auto follow = [&] {
        const std::size_t i = shared.index.load();
        if (shared.started && i != shown && i < items.size()) {
            shown = i;
            // Files that start and end between two ticks are skipped, so the callback must not
            // count on seeing each index.
            fileStarted(i);
        }
        if (progress) {
            progress->update(displayName(items[std::min(i, items.size() - 1)].source), i, items.size(),
                             shared.bytesDone.load(), shared.bytesTotal.load());
        }
    };

    QEventLoop loop;
    // The loop lives in the calling thread, so quit arrives as a queued event. A run that ends
    // before exec is entered therefore still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        progress = new ProgressDialog(window);
        blocker.allowed_ = progress;
        QObject::connect(progress, &ProgressDialog::cancelRequested, &loop, [&] { shared.cancel = true; });
        progress->show();
        follow();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, follow);
    // A run shorter than half a second never shows the dialog.
    showTimer.start(500);
    tick.start(100);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended; deleting it or reading
    // result has to wait for the end.
    worker->wait();
    delete worker;
    tick.stop();
    showTimer.stop();
    // Brings the callback and the dialog up to the final values, which the last tick may have
    // missed.
    follow();
    delete progress;
    qApp->removeEventFilter(&blocker);
    return result;
}

namespace seams {
void setThrottle(std::chrono::milliseconds delay)
{
    gThrottleMs = delay.count();
}
} // namespace seams

} // namespace morvel
