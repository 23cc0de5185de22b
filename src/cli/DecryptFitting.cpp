#include "cli/DecryptFitting.h"

#include "cli/Misfits.h"
#include "cli/RunCommand.h"
#include "cli/Text.h"

#include <string>
#include <utility>
#include <vector>

namespace morvel::zak {

int decryptFitting(RunList files, const Key& key, const Options& options)
{
    // Each file is judged a little ahead of the run, from its beginning in the cache.
    std::vector<PasswordMisfit> misfits;
    const std::size_t total = files.size();
    const int code = executeRun(std::move(files), key, options, &misfits);
    if (misfits.empty())
        return code;

    std::vector<std::pair<std::string, QString>> named;
    named.reserve(misfits.size());
    for (const PasswordMisfit& misfit : misfits)
        named.emplace_back(misfit.source, misfitReason(misfit.kind));
    if (misfits.size() == total && code == exitcode::kOk) {
        throw ExitError(exitcode::kPasswordMisfit,
                        misfitMessage(Text::tr("the password does not seem to fit these files; nothing changed:"),
                                      named, MisfitHint::Decrypt));
    }
    printMessage(misfitMessage(Text::tr("the password does not seem to fit these files; they were left unchanged:"),
                               named, MisfitHint::Decrypt));
    return code != exitcode::kOk ? code : exitcode::kPasswordMisfit;
}

} // namespace morvel::zak
