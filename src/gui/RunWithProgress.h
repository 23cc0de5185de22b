// Runs the file work of an encryption or decryption run on a worker thread while the window
// keeps painting; shows a progress window when the run lasts, and lets the user cancel.
#pragma once

#include "core/run/PasswordScreen.h"
#include "core/run/Run.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace morvel {

// What the progress window says of a run: its title, and the name of item i as the user
// knows the file.
struct RunDescription {
    QString title;
    std::function<QString(std::size_t)> fileName;
};

// How a run with a progress window ended.
struct ProgressRunEnd {
    RunResult result;
    // "Anuluj" was clicked after the run's last point that could stop: every file was already
    // transformed, and the run completed.
    bool cancelTooLate = false;
};

// Plans the run with `makePlan` into `plan` and carries it out, both on a worker thread: planning
// looks at every file, which takes seconds for many files when the disk cache is cold, and the
// window paints meanwhile. Blocks until the run ends and returns its result. `fileStarted` is called
// on the calling thread with the item being worked on, a few times a second, and once more at the
// end with the last item begun. No input reaches the window meanwhile. What `makePlan` throws is the
// result's failure at item 0.
ProgressRunEnd runWithProgress(QWidget* window, const RunDescription& description,
                               const std::function<RunPlan()>& makePlan, RunPlan& plan, const Key& key,
                               const RunOptions& options, const std::function<void(std::size_t)>& fileStarted);

// Judges each of the items (decryptions) that `makeItems` gives on the worker thread with `key` as
// screenPasswords does, on that thread, in list order, a batch at a time; a progress window says
// "Sprawdzanie hasła…" when it lasts, and "Anuluj" stops it. `makeItems` may give nothing: nothing
// is judged. Returns the misfits, or nothing when the user stopped it. Changes nothing.
std::optional<std::vector<PasswordMisfit>> screenWithProgress(QWidget* window, const RunDescription& description,
                                                              const std::function<const RunList*()>& makeItems,
                                                              const Key& key);

} // namespace morvel
