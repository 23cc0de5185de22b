// Runs the file work of an encryption or decryption run on a worker thread while the window
// keeps painting; shows a progress window when the run lasts, and lets the user cancel.
#pragma once

#include "core/run/Run.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace morvel {

// What the progress window says of a run: its title, and the name of item i as the user
// knows the file.
struct RunDescription {
    QString title;
    std::function<QString(std::size_t)> fileName;
};

// Blocks until the run ends and returns its result. `fileStarted` is called on the calling
// thread with the item being worked on, a few times a second, and once more at the end
// with the last item begun. No input reaches the window meanwhile.
RunResult runWithProgress(QWidget* window, const RunDescription& description, const RunPlan& plan, const Key& key,
                          const RunOptions& options, const std::function<void(std::size_t)>& fileStarted);

} // namespace morvel
