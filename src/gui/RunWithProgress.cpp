#include "gui/RunWithProgress.h"

#include "core/run/ScreenBatches.h"
#include "gui/InputBlocker.h"
#include "gui/ProgressWindow.h"
#include "gui/RunThrottle.h"
#include "gui/WorkEstimate.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace morvel {
namespace {

std::atomic<long long> gThrottleMs{0};
// Set by a test before a run starts its worker.
std::function<void()> gHoldBeforeLastPhase;
std::function<void()> gHoldBeforePlanning;

using Clock = std::chrono::steady_clock;

// What the worker tells the window; read by the window's timer.
struct Shared {
    std::atomic<std::size_t> index{0};
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<std::uint64_t> bytesTotal{0};
    std::atomic<std::uint64_t> bytesDurable{0}; // of bytesDone
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
    std::atomic<bool> completing{false}; // every file transformed: the last syncs and deletions
    std::atomic<std::size_t> files{0};   // the planned files, once planned
    // The files' times and sizes as the worker sees them, and where the window sees the run.
    Clock::time_point start = Clock::now();
    std::mutex estimateMutex;
    std::optional<WorkEstimate> estimate;

    double seconds() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
};

class Observer final : public RunObserver {
public:
    explicit Observer(Shared& shared)
        : shared_(shared)
    {
    }
    void fileStarted(std::size_t index) override
    {
        // The file before is done: what it took, syncs and waits included, teaches the estimate.
        const double now = shared_.seconds();
        const std::uint64_t bytes = shared_.bytesDone.load();
        if (shared_.started) {
            const std::lock_guard lock(shared_.estimateMutex);
            if (shared_.estimate)
                shared_.estimate->fileDone(now, now - fileStart_, bytes - bytesAtStart_);
        }
        fileStart_ = now;
        bytesAtStart_ = bytes;
        shared_.index = index;
        shared_.started = true;
        if (const long long ms = gThrottleMs.load()) // empty files take time too
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void bytesDone(std::uint64_t bytes) override
    {
        shared_.bytesDone += bytes;
        if (const long long ms = gThrottleMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void totalBytes(std::uint64_t bytes) override
    {
        shared_.bytesTotal = bytes;
        const std::lock_guard lock(shared_.estimateMutex);
        shared_.estimate.emplace(shared_.files.load(), bytes);
    }
    void durable() override { shared_.bytesDurable = shared_.bytesDone.load(); }
    void completing() override
    {
        if (gHoldBeforeLastPhase)
            gHoldBeforeLastPhase();
        shared_.completing = true;
        if (const long long ms = gThrottleMs.load()) // a last phase long enough for a test to see
            std::this_thread::sleep_for(std::chrono::milliseconds(25 * ms));
    }
    bool cancelRequested() override { return shared_.cancel.load(); }

private:
    Shared& shared_;
    double fileStart_ = 0;
    std::uint64_t bytesAtStart_ = 0;
};

} // namespace

namespace {

// Runs `work` on a worker thread while the window's loop runs: `follow` ten times a second and once
// at the end, with the progress window once it shows (after `showAfter`); its "Anuluj" sets
// `cancel`. No input reaches the window meanwhile.
void withProgress(QWidget* window, const QString& title, std::chrono::milliseconds showAfter, std::atomic<bool>& cancel,
                  const std::function<void()>& work, const std::function<void(ProgressWindow*)>& follow)
{
    QThread* worker = QThread::create(work);
    ProgressWindow* progress = nullptr;
    InputBlocker blocker;

    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer showTimer;
    showTimer.setSingleShot(true);
    showTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        progress = new ProgressWindow(title, window);
        blocker.allow(progress);
        QObject::connect(progress, &ProgressWindow::cancelRequested, &loop, [&] { cancel = true; });
        progress->show();
        follow(progress);
    });
    // The window follows the work ten times a second, not once per file: ten thousand small
    // files must not cost ten thousand repaints.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] { follow(progress); });
    showTimer.start(showAfter);
    tick.start(100);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    tick.stop();
    showTimer.stop();
    follow(progress);
    // Without a window manager nothing gives the activation back when the progress window goes, and
    // an activation of it still on its way would leave no window active: the keys would go nowhere.
    // The window it covered takes it back, unless the user went to another program meanwhile.
    const bool giveActivationBack = progress && (progress->isActiveWindow() || !progress->wasActivated());
    delete progress;
    if (giveActivationBack && window)
        window->activateWindow();
}

} // namespace

ProgressRunEnd runWithProgress(QWidget* window, const RunDescription& description,
                               const std::function<RunPlan()>& makePlan, RunPlan& plan, const Key& key,
                               const RunOptions& options, const std::function<void(std::size_t)>& fileStarted)
{
    Shared shared;
    RunResult result;
    Observer observer(shared);

    std::size_t shown = std::numeric_limits<std::size_t>::max();
    auto follow = [&](ProgressWindow* progress) {
        const std::size_t files = shared.files.load();
        if (files == 0) { // still planning, or nothing to do
            if (progress)
                progress->showPlanning();
            return;
        }
        const std::size_t i = shared.index.load();
        if (shared.started && i != shown && i < files) {
            shown = i;
            fileStarted(i);
        }
        if (progress) {
            const std::uint64_t durable = shared.bytesDurable.load();
            const std::uint64_t done = std::max(shared.bytesDone.load(), durable);
            const std::uint64_t total = shared.bytesTotal.load();
            RunProgress seen;
            seen.file = description.fileName(std::min(i, files - 1));
            seen.index = i;
            seen.count = files;
            seen.bytesDone = done;
            seen.bytesTotal = total;
            {
                const std::lock_guard lock(shared.estimateMutex);
                if (shared.estimate && shared.started) {
                    shared.estimate->at(shared.seconds(), i, done);
                    seen.fraction = shared.estimate->fraction();
                    seen.secondsLeft = shared.estimate->secondsLeft();
                }
            }
            progress->update(seen);
            // A big last file is made durable before the engine says so: all its bytes done is the same sign.
            if (shared.completing ||
                (shared.started && total > 0 && shared.bytesDone.load() >= total && i + 1 == files))
                progress->showCompleting(done - durable);
        }
    };
    // Shown after 0.2 s, as the password check's: a key's click comes 0.1 s after the key (Qt animates
    // it) and a window manager takes a while to map a window, so the window then appears within half a
    // second of the key on a busy desktop too (0.35 s measured; with 0.3 s it came close to 0.5 s); a
    // run of a few files shows none.
    withProgress(
        window, description.title, std::chrono::milliseconds(200), shared.cancel,
        [&] {
            try {
                if (gHoldBeforePlanning)
                    gHoldBeforePlanning();
                plan = makePlan();
                if (plan.refused() || plan.size() == 0) {
                    result = runTransforms(plan, key, options); // touches nothing
                    return;
                }
                shared.files = plan.size();
                result = runTransforms(plan, key, options, &observer);
            } catch (...) {
                result.failure = currentFailure(0); // e.g. out of memory: shown, never lost in the thread
            }
        },
        follow);
    // A click that came after the last point that could stop: the run completed, and says so.
    return {result, shared.cancel && !result.failure};
}

std::optional<std::vector<PasswordMisfit>> screenWithProgress(QWidget* window, const RunDescription& description,
                                                              const std::function<const RunList*()>& makeItems,
                                                              const Key& key)
{
    ScreenProgress screened;
    screened.afterBatch = [] {
        if (const long long ms = gThrottleMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    std::optional<std::vector<PasswordMisfit>> misfits;
    std::exception_ptr failure;
    std::atomic<std::size_t> files{0};
    auto work = [&] {
        try {
            const RunList* items = makeItems();
            if (!items) {
                misfits.emplace(); // nothing to judge
                return;
            }
            files = items->size();
            misfits = screenInBatches(*items, key, &screened);
        } catch (...) {
            failure = std::current_exception(); // e.g. out of memory: told on the window's thread
        }
    };
    auto follow = [&](ProgressWindow* progress) {
        const std::size_t count = files.load();
        if (progress && count == 0) // the entries are still being looked at
            progress->showPlanning();
        if (progress && count > 0) {
            const std::size_t i = std::min(screened.judged.load(), count - 1);
            progress->showChecking(description.fileName(i), i, count);
        }
    };
    // Shown sooner than a run's: the check comes right after the click, and the run's own
    // window follows it.
    withProgress(window, description.title, std::chrono::milliseconds(200), screened.cancel, work, follow);
    if (failure)
        std::rethrow_exception(failure);
    return misfits;
}

namespace seams {
void setThrottle(std::chrono::milliseconds delay)
{
    gThrottleMs = delay.count();
}

void setHoldBeforeLastPhase(std::function<void()> hold)
{
    gHoldBeforeLastPhase = std::move(hold);
}

void setHoldBeforePlanning(std::function<void()> hold)
{
    gHoldBeforePlanning = std::move(hold);
}
} // namespace seams

} // namespace morvel
