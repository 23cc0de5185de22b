#include "cli/DecryptFitting.h"

#include "cli/Misfits.h"
#include "cli/RunCommand.h"
#include "cli/Text.h"
#include "core/run/ScreenBatches.h"

#include <string>
#include <utility>
#include <vector>

namespace morvel::zak {

int decryptFitting(RunList files, const Key& key, const Options& options)
{
    // One pass over the beginnings, in the files' order, before the run reads them again from the cache.
    const std::vector<PasswordMisfit> misfits = *screenInBatches(files, key);
    if (misfits.empty())
        return executeRun(std::move(files), key, options);

    std::vector<std::pair<std::string, QString>> named;
    named.reserve(misfits.size());
    RunList fitting(files.rule());
    std::size_t next = 0; // misfits come in item order
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (next < misfits.size() && misfits[next].index == i) {
            const PasswordMisfit& misfit = misfits[next++];
            named.emplace_back(misfit.source, misfitReason(misfit.kind));
            continue;
        }
        fitting.add(files.source(i), files.dest(i), files.refusal(i));
    }
    if (fitting.empty()) {
        throw ExitError(exitcode::kPasswordMisfit,
                        misfitMessage(Text::tr("the password does not seem to fit these files; nothing changed:"),
                                      named, MisfitHint::Decrypt));
    }
    const int code = executeRun(std::move(fitting), key, options);
    printMessage(misfitMessage(Text::tr("the password does not seem to fit these files; they were left unchanged:"),
                               named, MisfitHint::Decrypt));
    return code != exitcode::kOk ? code : exitcode::kPasswordMisfit;
}

} // namespace morvel::zak
