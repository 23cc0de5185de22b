#include "cli/Command.h"

#include "cli/ConsoleObserver.h"
#include "cli/Interrupt.h"
#include "core/run/Counterpart.h"
#include "core/text/Error.h"
#include "core/text/Names.h"

#include <cstdio>
#include <unistd.h>

namespace morvel::zak {
namespace {

// FILE.zak -> FILE; a name without ".zak" or with nothing before it is a usage error.
std::string decryptedName(const std::string& name)
{
    if (!hasEncryptedSuffix(name))
        throw UsageError(quoted(name) + " nie kończy się na „.zak”; nic nie zmieniono");
    const Counterpart counterpart = counterpartOf(Direction::Decrypt, name);
    if (!counterpart.refusal.empty())
        throw UsageError(counterpart.refusal + "; nic nie zmieniono");
    return counterpart.path;
}

} // namespace

std::vector<RunItem> runItems(const Options& options)
{
    std::vector<RunItem> items;
    items.reserve(options.files.size());
    for (const std::string& file : options.files) {
        if (options.command == Command::Decrypt)
            items.push_back({file, decryptedName(file), {}});
        else
            items.push_back({file, counterpartOf(Direction::Encrypt, file).path, {}});
    }
    return items;
}

int executeRun(const std::vector<RunItem>& items, const Key& key, const Options& options)
{
    PlanOptions planning;
    planning.replaceExisting = options.force;
    planning.refuseHardLinks = options.command == Command::Encrypt;
    const RunPlan plan = planRun(items, planning);

    RunOptions runOptions;
    runOptions.archiveFirst = false;         // a command-line tool leaves permissions alone
    runOptions.openSourceForWriting = false; // reading is all the transform needs
    runOptions.keepSources = options.keep;

    const bool showProgress = options.progress.value_or(!options.quiet && ::isatty(STDERR_FILENO));
    ConsoleObserver observer(plan.files, showProgress);
    const RunResult result = runTransforms(plan, key, runOptions, &observer);
    observer.finish();

    if (!result.failure) {
        if (!options.quiet) {
            const char* what = options.command == Command::Encrypt ? "Zaszyfrowano" : "Rozszyfrowano";
            std::fprintf(stderr, "%s plików: %zu.\n", what, result.done);
        }
        return exitcode::kOk;
    }
    const std::string summary = runSummary(result, items);
    if (result.cancelled()) {
        std::fprintf(stderr, "morvel-zak: przerwano.\n%s\n", summary.c_str());
        return interruptExitCode();
    }
    const RunFailure& failure = *result.failure;
    std::string text = withFullStop(failure.text);
    if (failure.code == ErrorCode::AlreadyExists && plan.refused())
        text += " Opcja --force zastępuje istniejący plik.";
    std::fprintf(stderr, "morvel-zak: %s: %s\n%s\n", quoted(items[failure.index].source).c_str(), text.c_str(),
                 summary.c_str());
    return exitcode::kFileFailed;
}

} // namespace morvel::zak
