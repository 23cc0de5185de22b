#include "cli/Misfits.h"

#include "cli/MessageTexts.h"
#include "cli/Options.h"
#include "cli/RunCommand.h"
#include "cli/Text.h"
#include "core/check/PasswordCheck.h"
#include "core/run/PasswordScreen.h"

#include <cstdio>

namespace morvel::zak {

QString misfitReason(const ContentKind& kind)
{
    return Text::tr("after decryption it does not look like %1").arg(kindText(kind));
}

QString passwordMisfit(const std::string& name, std::string_view plainStart)
{
    // A stream has no name that promises a kind: it is judged by its content alone.
    const PasswordJudgement judgement =
        judgeDecryptedHead(name == kStdinName ? std::string() : decryptedName(name), plainStart);
    if (judgement.fit != PasswordFit::DoesNotFit)
        return {};
    return misfitReason(judgement.kind);
}

QString misfitMessage(const QString& heading, const std::vector<std::pair<std::string, QString>>& namesAndReasons,
                      MisfitHint hint)
{
    QString text = heading;
    for (const auto& [name, reason] : namesAndReasons)
        text += QStringLiteral("\n  ") + quotedName(name) + QStringLiteral(": ") + reason;
    QString advice;
    switch (hint) {
    case MisfitHint::Decrypt:
        advice = Text::tr("Check the password (only its first four characters count), or decrypt anyway with "
                          "--no-check.");
        break;
    case MisfitHint::Rekey:
        advice = Text::tr("Check the password (only its first four characters count), or give the files the new "
                          "password anyway with --no-check.");
        break;
    case MisfitHint::Cat:
        advice = Text::tr("Check the password (only its first four characters count), or read them anyway with "
                          "--no-check.");
        break;
    }
    return text + QLatin1Char('\n') + advice;
}

void refuseMisfits(const RunList& items, const Key& key, MisfitHint hint)
{
    const std::vector<PasswordMisfit> misfits = screenPasswords(items, key);
    if (misfits.empty())
        return;
    std::vector<std::pair<std::string, QString>> named;
    for (const PasswordMisfit& misfit : misfits)
        named.emplace_back(misfit.source, misfitReason(misfit.kind));
    throw ExitError(
        exitcode::kPasswordMisfit,
        misfitMessage(Text::tr("the password does not seem to fit these files; nothing changed:"), named, hint));
}

} // namespace morvel::zak
