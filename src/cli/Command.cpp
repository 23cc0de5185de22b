#include "cli/Command.h"

#include "cli/ConsoleObserver.h"
#include "cli/Interrupt.h"
#include "core/cipher/Counterpart.h"
#include "core/fs/IoError.h"
#include "core/text/Names.h"

#include <cstdio>
#include <sys/stat.h>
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
    return counterpart.name;
}

std::string errorText(const std::exception_ptr& error, bool* exists)
{
    try {
        std::rethrow_exception(error);
    } catch (const IoError& e) {
        *exists = e.code() == 183;
        return e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "nieznany błąd";
    }
}

std::uint64_t sizeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

void reportStop(const RunResult& result, const std::vector<RunItem>& items)
{
    const std::string& name = items[result.failedIndex].source;
    std::string rest = quoted(name);
    if (result.failedIndex + 1 < items.size())
        rest += " i następne";
    std::fprintf(stderr, "Gotowe pliki: %zu z %zu; %s bez zmian.\n", result.done, items.size(), rest.c_str());
}

} // namespace

std::vector<RunItem> planRun(const Options& options)
{
    std::vector<RunItem> items;
    items.reserve(options.files.size());
    for (const std::string& file : options.files) {
        if (options.command == Command::Decrypt)
            items.push_back({file, decryptedName(file), {}});
        else
            items.push_back({file, counterpartOf(Direction::Encrypt, file).name, {}});
    }
    return items;
}

int executeRun(const std::vector<RunItem>& items, const Key& key, const Options& options)
{
    RunOptions runOptions;
    runOptions.archiveFirst = false;         // a command-line tool leaves permissions alone
    runOptions.openSourceForWriting = false; // reading is all the transform needs
    runOptions.replaceExisting = options.force;
    runOptions.keepSources = options.keep;

    std::vector<std::string> names;
    std::vector<std::uint64_t> sizes;
    for (const RunItem& item : items) {
        names.push_back(item.source);
        sizes.push_back(sizeOf(item.source));
    }
    const bool showProgress = options.progress.value_or(!options.quiet && ::isatty(STDERR_FILENO));
    ConsoleObserver observer(std::move(names), std::move(sizes), showProgress);
    const RunResult result = runTransforms(items, key, runOptions, &observer);
    observer.finish();

    if (!result.error) {
        if (!options.quiet) {
            const char* what = options.command == Command::Encrypt ? "Zaszyfrowano" : "Rozszyfrowano";
            std::fprintf(stderr, "%s plików: %zu.\n", what, result.done);
        }
        return exitcode::kOk;
    }
    if (result.cancelled()) {
        std::fprintf(stderr, "morvel-zak: przerwano.\n");
        reportStop(result, items);
        return interruptExitCode();
    }
    bool exists = false;
    std::string text = withFullStop(errorText(result.error, &exists));
    if (exists && !options.force)
        text += " Opcja --force zastępuje istniejący plik.";
    std::fprintf(stderr, "morvel-zak: %s: %s\n", quoted(items[result.failedIndex].source).c_str(), text.c_str());
    reportStop(result, items);
    return exitcode::kFileFailed;
}

} // namespace morvel::zak
