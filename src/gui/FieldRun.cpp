#include "gui/FieldRun.h"

#include "core/cipher/Key.h"
#include "core/run/Run.h"
#include "core/text/Names.h"
#include "gui/EncryptionField.h"
#include "gui/RunWithProgress.h"

#include <vector>

namespace morvel {

FieldRunEnd runField(QWidget* window, const EncryptionField& field, Direction direction, const QString& password,
                     const std::function<void(std::size_t row, const RunItem& files)>& fileStarted)
{
    const Key key(passwordBytes(password));
    const std::vector<RunItem> items = field.plan(direction);
    // Planned whole before any file is touched: a refusal changes nothing.
    PlanOptions planning;
    planning.refuseHardLinks = direction == Direction::Encrypt;
    const RunPlan plan = planRun(items, planning);
    // The progress window names each file as the user added it, not as the field shows it.
    const RunDescription shown{runTitle(direction),
                               [&field](std::size_t i) { return displayName(field.at(static_cast<int>(i)).path); }};
    const RunResult result =
        runWithProgress(window, shown, plan, key, RunOptions{}, [&](std::size_t i) { fileStarted(i, items[i]); });
    if (!result.failure)
        return {};

    // A batch may have started later entries; the failed one is the one to show.
    FieldRunEnd end;
    end.stoppedAt = result.failure->index;
    if (result.failure->cancelled) {
        end.outcome = FieldRunEnd::Outcome::Cancelled;
        end.message = cancelledRunMessage(direction, result.done, items.size());
        return end;
    }
    // The error, and what it means for the files: which entries are done, which remain.
    end.outcome = FieldRunEnd::Outcome::Failed;
    end.message = QString::fromStdString(withFullStop(result.failure->text) + "\n" + runSummary(result, items));
    return end;
}

QString completionMessage(Direction direction, std::size_t count, const std::string& directory)
{
    const QString first = direction == Direction::Encrypt ? QStringLiteral("Zakończono kodowanie  ")
                                                          : QStringLiteral("Zakończono rozkodowywanie  ");
    return first + QString::number(count) + QStringLiteral("   plików w katalogu: ") + QStringLiteral("\r\n\r\n") +
           displayName(directory);
}

QString runTitle(Direction direction)
{
    return direction == Direction::Encrypt ? QStringLiteral("Szyfrowanie…") : QStringLiteral("Rozszyfrowywanie…");
}

QString cancelledRunMessage(Direction direction, std::size_t done, std::size_t total)
{
    const QString what =
        direction == Direction::Encrypt ? QStringLiteral("kodowanie") : QStringLiteral("rozkodowywanie");
    return QStringLiteral("Przerwano %1.\r\nUkończono plików: %2 z %3; pozostałe są bez zmian.")
        .arg(what)
        .arg(done)
        .arg(total);
}

} // namespace morvel
