// FieldRun: an encryption or decryption run over the encryption field as the window starts it: planned
// whole before any file is touched, carried out with a progress window, and what the user is told of it.
#pragma once

#include "core/run/Counterpart.h"
#include "core/run/RunPlan.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace morvel {

class EncryptionField;

// How a run over the field ended.
struct FieldRunEnd {
    // Refused: the plan refused the run, so no file was touched.
    enum class Outcome { Completed, Cancelled, Failed, Refused };
    Outcome outcome = Outcome::Completed;
    std::size_t stoppedAt = 0; // Cancelled, Failed: the entry the run stopped at
    QString message;           // Cancelled: how far it came; Failed, Refused: the error and what it means for the files
    std::vector<std::size_t> notDone; // Cancelled: the rows whose files are as they were, ascending
    bool cancelTooLate = false;       // Completed: "Anuluj" was clicked when every file was already done
};

// Runs `direction` over every entry of `field` with `password`, but for the rows `leftOut` (in
// ascending order), showing progress over `window`. `fileStarted` is told the row of the entry
// being worked on and its files, as runWithProgress tells it. A refused plan, a failure and a
// cancellation are results; what keeps the run from being tried at all (a password that cannot
// be used, no memory) is thrown.
FieldRunEnd runField(QWidget* window, const EncryptionField& field, Direction direction, const QString& password,
                     const std::vector<std::size_t>& leftOut,
                     const std::function<void(std::size_t row, const RunItem& files)>& fileStarted);

// What a decryption over the field must settle with the user before it changes anything.
struct DecryptionCheck {
    QString refusal;                  // set: an entry is no encrypted file; the run must not start
    bool cancelled = false;           // the user stopped the check; nothing was changed
    std::vector<std::size_t> misfits; // the rows the password seems wrong for, ascending
    QString question;                 // set with misfits: what the user is asked
};

// Looks at every entry of `field` as a decryption with `password` would take it: its name must
// end in ".zak", and its first block, decrypted, must look like what its new name promises. The
// files are read on a worker thread, with a progress window over `window` when it lasts ("Anuluj"
// stops it). Reads, changes nothing.
DecryptionCheck checkDecryption(QWidget* window, const EncryptionField& field, const QString& password);

// The answers to the question on misfits, in the order of its buttons.
enum class MisfitAnswer { DecryptAll, OnlyFitting, Nothing };

// Checks a decryption over `field` and settles its misfits with the user (refusals in the error
// box). Nothing when the run must not start; otherwise the rows the run leaves out.
std::optional<std::vector<std::size_t>> agreeDecryption(QWidget* window, const EncryptionField& field,
                                                        const QString& password);

// The question for the entries `names` (as the user sees them) whose decrypted beginning does not
// fit, each with its reason: a few named, then how many more. `someFit`: other entries fit, so
// the user may decrypt only those.
QString misfitQuestion(const std::vector<std::pair<QString, QString>>& namesAndReasons, bool someFit = true);

// What follows the completion message when a run left out `count` entries the password seems
// wrong for: they are unchanged and stay in the field.
QString leftOutMessage(std::size_t count);

// The message after a run that processed all its `count` entries; `directory` is the file list's.
QString completionMessage(Direction direction, std::size_t count, const std::string& directory);
// The progress window's title: "Szyfrowanie…" or "Rozszyfrowywanie…".
QString runTitle(Direction direction);
// What follows the completion message when "Anuluj" was clicked too late to stop anything.
QString lateCancelMessage(Direction direction);
// What a cancelled run tells the user: how many of its `total` files it finished.
QString cancelledRunMessage(Direction direction, std::size_t done, std::size_t total);

} // namespace morvel
