#include "gui/FieldRun.h"

#include "core/cipher/Key.h"
#include "core/run/PasswordScreen.h"
#include "core/run/Run.h"
#include "core/text/Names.h"
#include "gui/CoreTexts.h"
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
    planning.stopAtUnopenable = true; // a missing file ends the run there, the files before it done
    const RunPlan plan = planRun(items, planning);
    // The progress window names each file as the user added it, not as the field shows it.
    const RunDescription shown{runTitle(direction),
                               [&field](std::size_t i) { return displayName(field.pathAt(static_cast<int>(i))); }};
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
    end.message = QString::fromStdString(withFullStop(errorWords(*result.failure)) + "\n" + runSummary(result, items));
    return end;
}

DecryptionCheck checkDecryption(const EncryptionField& field, const QString& password)
{
    DecryptionCheck check;
    const std::vector<RunItem> items = field.plan(Direction::Decrypt);
    const std::vector<std::size_t> plain = notEncrypted(items);
    if (!plain.empty()) {
        // The buttons follow the first entry only: a plain file further down would be scrambled.
        check.refusal = QStringLiteral("Nie można rozszyfrować %1: to nie jest plik zaszyfrowany (nazwa nie kończy "
                                       "się na .zak).\r\nNic nie zostało zmienione.")
                            .arg(QString::fromStdString(quoted(items[plain.front()].source)));
        return check;
    }
    const std::vector<PasswordMisfit> misfits = screenPasswords(items, Key(passwordBytes(password)));
    if (misfits.empty())
        return check;
    std::vector<std::pair<QString, QString>> named;
    named.reserve(misfits.size());
    for (const PasswordMisfit& misfit : misfits)
        named.emplace_back(displayName(field.pathAt(static_cast<int>(misfit.index))), misfitReason(misfit.kind));
    check.question = misfitQuestion(named);
    return check;
}

QString misfitQuestion(const std::vector<std::pair<QString, QString>>& namesAndReasons)
{
    // Five named; a sixth is named too rather than counted as "1 innych".
    constexpr std::size_t kNamed = 5;
    const std::size_t total = namesAndReasons.size();
    const std::size_t shown = total <= kNamed + 1 ? total : kNamed;
    QString text = total == 1 ? QStringLiteral("Hasło prawdopodobnie nie pasuje do pliku:\r\n")
                              : QStringLiteral("Hasło prawdopodobnie nie pasuje do %1 plików:\r\n").arg(total);
    for (std::size_t i = 0; i < shown; ++i)
        text += namesAndReasons[i].first + QStringLiteral(" – ") + namesAndReasons[i].second + QStringLiteral("\r\n");
    if (shown < total)
        text += QStringLiteral("i %1 innych\r\n").arg(total - shown);
    text += QStringLiteral("\r\nZłe hasło da nieczytelne pliki, a pliki .zak zostaną usunięte.\r\n"
                           "Rozszyfrować mimo to?");
    return text;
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
