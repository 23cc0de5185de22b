#include "gui/FieldRun.h"

#include "core/cipher/Key.h"
#include "core/run/PasswordScreen.h"
#include "core/run/Run.h"
#include "core/text/Names.h"
#include "gui/CoreTexts.h"
#include "gui/Dialogs.h"
#include "gui/EncryptionField.h"
#include "gui/RunWithProgress.h"

#include <QApplication>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace morvel {

FieldRunEnd runField(QWidget* window, const EncryptionField& field, Direction direction, const QString& password,
                     const std::vector<std::size_t>& leftOut,
                     const std::function<void(std::size_t row, const RunItem& files)>& fileStarted)
{
    const Key key(passwordBytes(password));
    // The run's items are the field's rows but for those left out; rows[i] is item i's row. Both are
    // made on the worker, from the entries as they are now.
    std::vector<RunItem> items;
    std::vector<std::size_t> rows;
    const FieldEntries entries = field.entries();
    auto makeItems = [&] {
        items = entries.plan(direction);
        rows.reserve(items.size() - std::min(leftOut.size(), items.size()));
        std::size_t next = 0, kept = 0;
        for (std::size_t row = 0; row < items.size(); ++row) {
            if (next < leftOut.size() && leftOut[next] == row) {
                ++next;
                continue;
            }
            rows.push_back(row);
            if (kept != row)
                items[kept] = std::move(items[row]);
            ++kept;
        }
        items.resize(kept);
    };
    // Planned whole before any file is touched: a refusal changes nothing.
    PlanOptions planning;
    planning.refuseHardLinks = direction == Direction::Encrypt;
    planning.stopAtUnopenable = true; // a missing file ends the run there, the files before it done
    RunPlan plan;
    // The progress window names each file as the user added it, not as the field shows it.
    const RunDescription shown{runTitle(direction), [&field, &rows](std::size_t i) {
                                   return displayName(field.pathAt(static_cast<int>(rows[i])));
                               }};
    // Planned on the worker: it looks at every file, which must not freeze the window.
    const ProgressRunEnd ran = runWithProgress(
        window, shown,
        [&] {
            makeItems();
            return planRun(items, planning);
        },
        plan, key, RunOptions{}, [&](std::size_t i) { fileStarted(rows[i], items[i]); });
    const RunResult& result = ran.result;
    if (!result.failure) {
        FieldRunEnd end;
        end.cancelTooLate = ran.cancelTooLate;
        return end;
    }

    // A batch may have started later entries; the failed one is the one to show.
    FieldRunEnd end;
    if (result.failure->index >= rows.size()) { // the items could not even be made (no memory)
        end.outcome = FieldRunEnd::Outcome::Failed;
        end.message = QString::fromStdString(withFullStop(errorWords(*result.failure)));
        return end;
    }
    end.stoppedAt = rows[result.failure->index];
    if (result.failure->cancelled) {
        end.outcome = FieldRunEnd::Outcome::Cancelled;
        // Every item before the one it stopped at is done; that one and the rest, and the rows left
        // out, are as they were.
        end.notDone = leftOut;
        end.notDone.insert(end.notDone.end(), rows.begin() + static_cast<std::ptrdiff_t>(result.failure->index),
                           rows.end());
        std::sort(end.notDone.begin(), end.notDone.end());
        end.message = cancelledRunMessage(direction, result.done, items.size());
        if (!leftOut.empty())
            end.message += QStringLiteral("\r\n") + leftOutMessage(leftOut.size());
        return end;
    }
    // The error, and what it means for the files: which entries are done, which remain.
    end.outcome = plan.refused() ? FieldRunEnd::Outcome::Refused : FieldRunEnd::Outcome::Failed;
    end.message = QString::fromStdString(withFullStop(errorWords(*result.failure)) + "\n" + runSummary(result, items));
    if (!leftOut.empty())
        end.message += QStringLiteral("\n") + leftOutMessage(leftOut.size());
    return end;
}

DecryptionCheck checkDecryption(QWidget* window, const EncryptionField& field, const QString& password)
{
    DecryptionCheck check;
    // The entries are looked at on the worker: for many of them that alone takes a while.
    const FieldEntries entries = field.entries();
    std::optional<RunList> items;
    std::vector<std::size_t> plain;
    auto makeItems = [&]() -> const RunList* {
        items.emplace(entries.plan(Direction::Decrypt));
        plain = notEncrypted(*items);
        return plain.empty() ? &*items : nullptr;
    };
    const RunDescription shown{runTitle(Direction::Decrypt),
                               [&field](std::size_t i) { return displayName(field.pathAt(static_cast<int>(i))); }};
    const std::optional<std::vector<PasswordMisfit>> misfits =
        screenWithProgress(window, shown, makeItems, Key(passwordBytes(password)));
    if (!plain.empty()) {
        // The buttons follow the first entry only: a plain file further down would be scrambled.
        check.refusal = QStringLiteral("Nie można rozszyfrować %1: to nie jest plik zaszyfrowany (nazwa nie kończy "
                                       "się na .zak).\r\nNic nie zostało zmienione.")
                            .arg(QString::fromStdString(quoted(items->source(plain.front()))));
        return check;
    }
    if (!misfits) {
        check.cancelled = true;
        return check;
    }
    if (misfits->empty())
        return check;
    std::vector<std::pair<QString, QString>> named;
    named.reserve(misfits->size());
    for (const PasswordMisfit& misfit : *misfits) {
        check.misfits.push_back(misfit.index);
        named.emplace_back(displayName(field.pathAt(static_cast<int>(misfit.index))), misfitReason(misfit.kind));
    }
    check.question = misfitQuestion(named, misfits->size() < items->size());
    return check;
}

std::optional<std::vector<std::size_t>> agreeDecryption(QWidget* window, const EncryptionField& field,
                                                        const QString& password)
{
    DecryptionCheck check;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        check = checkDecryption(window, field, password);
    }
    if (!check.refusal.isEmpty()) {
        dialogs().error(window, check.refusal);
        return std::nullopt;
    }
    if (check.cancelled) {
        dialogs().message(window, QStringLiteral("Przerwano sprawdzanie hasła.\r\nNic nie zostało zmienione."));
        return std::nullopt;
    }
    if (check.misfits.empty())
        return std::vector<std::size_t>{};
    const bool someFit = check.misfits.size() < static_cast<std::size_t>(field.size());
    QStringList answers{QStringLiteral("Rozszyfruj &wszystkie")};
    if (someFit)
        answers << QStringLiteral("&Tylko pasujące");
    answers << QStringLiteral("&Nic");
    const int safe = static_cast<int>(answers.size()) - 1;
    const int chosen = dialogs().askChoice(window, check.question, answers, safe);
    if (chosen == 0)
        return std::vector<std::size_t>{};
    if (someFit && chosen == 1)
        return std::move(check.misfits);
    return std::nullopt; // "Nic": as if the button had not been pressed
}

QString misfitQuestion(const std::vector<std::pair<QString, QString>>& namesAndReasons, bool someFit)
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
    text += QStringLiteral("\r\nZłe hasło da nieczytelne pliki, a pliki .zak zostaną usunięte.\r\n");
    text += someFit ? QStringLiteral("Rozszyfrować wszystkie pliki, tylko te, do których hasło pasuje (pozostałe "
                                     "zostaną w polu szyfrowania bez zmian), czy nic?")
                    : QStringLiteral("Rozszyfrować mimo to?");
    return text;
}

QString leftOutMessage(std::size_t count)
{
    return count == 1 ? QStringLiteral("Plik, do którego hasło prawdopodobnie nie pasuje, został bez zmian i "
                                       "pozostaje w polu szyfrowania.")
                      : QStringLiteral("Pliki, do których hasło prawdopodobnie nie pasuje (%1), zostały bez zmian "
                                       "i pozostają w polu szyfrowania.")
                            .arg(count);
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

QString lateCancelMessage(Direction direction)
{
    return direction == Direction::Encrypt
               ? QStringLiteral("Anuluj kliknięto za późno: wszystkie pliki były już zakodowane, więc kodowanie "
                                "dokończono i wszystkie pliki są zapisane na dysku.")
               : QStringLiteral("Anuluj kliknięto za późno: wszystkie pliki były już rozkodowane, więc "
                                "rozkodowywanie dokończono i wszystkie pliki są zapisane na dysku.");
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
