#include "cli/Command.h"

#include "cli/ConsoleObserver.h"
#include "cli/Interrupt.h"
#include "cli/Text.h"
#include "core/run/Counterpart.h"
#include "core/text/Error.h"
#include "core/text/Names.h"

#include <cstdio>
#include <unistd.h>

namespace morvel::zak {

std::string decryptedName(const std::string& name)
{
    if (!hasEncryptedSuffix(name))
        throw UsageError(Text::tr("%1 does not end in “.zak”; nothing changed").arg(quotedName(name)));
    const Counterpart counterpart = counterpartOf(Direction::Decrypt, name);
    if (!counterpart.refusal.empty()) {
        throw UsageError(
            Text::tr("cannot decrypt %1: there is no name before its last four characters; nothing changed")
                .arg(quotedName(name)));
    }
    return counterpart.path;
}

int executeRun(RunList files, const Key& key, const Options& options)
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
    const RunResult result = runTransforms(plan, key, runOptions, &observer);
    observer.finish();

    if (!result.failure) {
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
    const QString summary = coreText(runSummary(result, plan.items));
    if (result.cancelled()) {
        printMessage(Text::tr("interrupted.") + QLatin1Char('\n') + summary);
        return interruptExitCode();
    }
    const RunFailure& failure = *result.failure;
    QString text = coreText(withFullStop(failure.text));
    if (failure.code == ErrorCode::AlreadyExists && plan.refused())
        text += Text::tr(" Option --force replaces an existing file.");
    printMessage(quotedName(plan.items.source(failure.index)) + QStringLiteral(": ") + text + QLatin1Char('\n') +
                 summary);
    return exitcode::kFileFailed;
}

} // namespace morvel::zak
