#include "cli/RunCommand.h"

#include "cli/ConsoleObserver.h"
#include "cli/Interrupt.h"
#include "cli/MessageTexts.h"
#include "cli/Text.h"
#include "core/run/Counterpart.h"
#include "core/run/ScreenBatches.h"
#include "core/text/Error.h"
#include "core/text/Names.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace morvel::zak {
namespace {

// What the run's end means for the files, in the user's language.
QString summaryText(const RunResult& result, const RunList& items)
{
    const std::optional<RunSummary> summary = summarizeRun(result, items);
    if (!summary)
        return {};
    const RunSummary& s = *summary;
    if (!s.changed)
        return Text::tr("Nothing changed.");
    // A few names, then a count: a failing disk can leave thousands.
    const auto fewNames = [](const std::vector<std::string>& names) {
        QString few;
        for (std::size_t k = 0; k < std::min(names.size(), RunSummary::kNamesShown); ++k)
            few += (few.isEmpty() ? QString() : QStringLiteral(", ")) + quotedName(names[k]);
        if (names.size() > RunSummary::kNamesShown)
            few =
                Text::tr("%1 and %n more", nullptr, static_cast<int>(names.size() - RunSummary::kNamesShown)).arg(few);
        return few;
    };
    const QString left = fewNames(s.left);
    const QString temporaries = s.temporariesLeft.empty()
                                    ? QString()
                                    : Text::tr(" Temporary files that could not be removed (%1): %2.")
                                          .arg(s.temporariesLeft.size())
                                          .arg(fewNames(s.temporariesLeft));
    const QString text = Text::tr("Files done: %1 of %2; ").arg(s.done).arg(s.total);
    if (s.newContentsLeft()) {
        return text +
               (s.othersUnchanged() ? Text::tr("the new password is already on %1, whose old contents could not "
                                               "be restored; the other files are unchanged.")
                                    : Text::tr("the new password is already on %1, whose old contents could not "
                                               "be restored."))
                   .arg(left) +
               temporaries;
    }
    QString stop;
    if (s.bothKept)
        stop = s.more ? Text::tr("at %1 both files remain; the ones after it are unchanged.")
                      : Text::tr("at %1 both files remain.");
    else
        stop = s.more ? Text::tr("%1 and the ones after it are unchanged.") : Text::tr("%1 is unchanged.");
    QString rest;
    if (!left.isEmpty())
        rest = Text::tr(" The counterparts %1 could not be taken away again; their sources are unchanged.").arg(left);
    return text + stop.arg(quotedName(s.stoppedAt)) + rest + temporaries;
}

} // namespace

std::string decryptedName(const std::string& name)
{
    if (!hasEncryptedSuffix(name))
        throw ExitError(exitcode::kUsage, Text::tr("%1 does not end in “.zak”; nothing changed").arg(quotedName(name)));
    const Counterpart counterpart = counterpartOf(Direction::Decrypt, name);
    if (counterpart.refusal) {
        throw ExitError(exitcode::kUsage,
                        Text::tr("cannot decrypt %1: there is no name before its last four characters; nothing changed")
                            .arg(quotedName(name)));
    }
    return counterpart.path;
}

int executeRun(RunList files, const Key& key, const Options& options, std::vector<PasswordMisfit>* misfits)
{
    PlanOptions planning;
    planning.replaceExisting = options.force;
    // The other names of a hard-linked file would keep its old contents: plain, or the old password.
    planning.refuseHardLinks = options.command == Command::Encrypt || options.command == Command::Rekey;
    planning.inPlace = options.command == Command::Rekey;
    const RunPlan plan = planRun(std::move(files), planning);

    RunOptions runOptions;
    runOptions.archiveFirst = false;         // a command-line tool leaves permissions alone
    runOptions.openSourceForWriting = false; // reading is all the transform needs
    runOptions.keepSources = options.keep;

    const bool showProgress = options.progress.value_or(!options.quiet && ::isatty(STDERR_FILENO));
    ConsoleObserver observer(plan, showProgress);
    if (options.verbose)
        observer.listDone(options.command);
    std::optional<ScreenAhead> screen;
    if (misfits)
        observer.screenWith(screen.emplace(plan.items, key));
    const RunResult result = runTransforms(plan, key, runOptions, &observer);
    observer.finish();
    if (screen) {
        // After a refusal or a failure the misfits are still named, all of them; after Ctrl+C
        // those found so far.
        if (result.cancelled())
            screen->cancel();
        *misfits = screen->finish();
    }

    if (!result.failure) {
        if (misfits && !misfits->empty() && misfits->size() == plan.items.size())
            return exitcode::kOk; // nothing was for the run: the caller says why
        if (!options.quiet) {
            const QString count = QString::number(result.done);
            const QString line = options.command == Command::Encrypt ? Text::tr("Files encrypted: %1.").arg(count)
                                 : options.command == Command::Rekey
                                     ? Text::tr("Files given the new password: %1.").arg(count)
                                     : Text::tr("Files decrypted: %1.").arg(count);
            std::fprintf(stderr, "%s\n", utf8(line).c_str());
        }
        return exitcode::kOk;
    }
    const QString summary = summaryText(result, plan.items);
    if (result.cancelled()) {
        printMessage(Text::tr("interrupted.") + QLatin1Char('\n') + summary);
        return interruptExitCode();
    }
    const RunFailure& failure = *result.failure;
    QString text = errorTextFor(failure);
    if (failure.code == ErrorCode::AlreadyExists && plan.refused())
        text += Text::tr(" Option --force replaces an existing file.");
    printMessage(quotedName(plan.items.source(failure.index)) + QStringLiteral(": ") + text + QLatin1Char('\n') +
                 summary);
    return exitcode::kFileFailed;
}

} // namespace morvel::zak
