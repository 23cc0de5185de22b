/*
 * Two passes over a run's list that report positions in list order. screenPasswords reads the head
 * of each source and judges it under the key; notEncrypted goes by names alone and opens nothing.
 */
#include "core/run/PasswordScreen.h"

#include "core/check/PasswordCheck.h"
#include "core/fs/Paths.h"
#include "core/run/Counterpart.h"

#include <exception>

namespace morvel {

std::vector<PasswordMisfit> screenPasswords(const RunList& items, const Key& key)
{
    std::vector<PasswordMisfit> misfits;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RunItem item = items.item(i);
        // An empty destination leaves no name to judge the contents by.
        if (item.refusal || item.dest.empty())
            continue;
        std::string head;
        try {
            head = readHead(item.source);
        } catch (const std::exception&) {
            continue; // the plan names what is wrong with the file
        }
        PasswordJudgement judgement = checkPassword(item.dest, head, key);
        // Any other verdict is passed over silently, so an empty result does not prove the
        // password right.
        if (judgement.fit == PasswordFit::DoesNotFit)
            misfits.push_back({i, item.source, item.dest, std::move(judgement.kind)});
    }
    return misfits;
}

std::vector<std::size_t> notEncrypted(const RunList& items)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!hasEncryptedSuffix(items.sourceName(i)))
            found.push_back(i);
    }
    return found;
}

} // namespace morvel
