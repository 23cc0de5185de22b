/*
 * Works out where the result of encrypting or decrypting a file goes, or why it cannot go
 * anywhere. The overload taking a name holds the rule; the shorter one feeds it the path's own
 * base name, and planCounterparts runs that over a list, giving one item per path even when it is
 * refused.
 */
#include "core/run/Counterpart.h"

#include "core/fs/Paths.h"
#include "core/text/Names.h"

namespace morvel {
namespace {

constexpr std::size_t kDroppedChars = 4;

// Folds A to Z only, whatever the locale; bytes of non-ASCII letters pass unchanged.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `name` in the folder of `path`.
std::string besides(const std::string& path, const std::string& name)
{
    return path.find('/') == std::string::npos ? name : joinPath(dirName(path), name);
}

} // namespace

Counterpart counterpartOf(Direction direction, const std::string& path, const std::string& name)
{
    if (direction == Direction::Encrypt)
        return {besides(path, name + std::string(kEncryptedSuffix)), {}};
    // Characters as the field shows them: a name is never cut inside a letter.
    if (characterCount(name) <= kDroppedChars)
        return {{}, MessageId::NoNameBeforeSuffix};
    // "a.zak" has five characters and becomes "a"; ".zak" has four and was refused above.
    return {besides(path, dropLastCharacters(name, kDroppedChars)), {}};
}

Counterpart counterpartOf(Direction direction, const std::string& path)
{
    return counterpartOf(direction, path, baseName(path));
}

bool hasEncryptedSuffix(std::string_view name)
{
    // Without this the unsigned subtraction below would wrap for a short name and substr would
    // throw.
    if (name.size() < kEncryptedSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - kEncryptedSuffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // Only the name's side is folded, so kEncryptedSuffix has to stay lower case.
        if (asciiLower(tail[i]) != kEncryptedSuffix[i])
            return false;
    }
    return true;
}

std::vector<RunItem> planCounterparts(Direction direction, const std::vector<std::string>& paths)
{
    std::vector<RunItem> items;
    items.reserve(paths.size());
    for (const std::string& path : paths) {
        Counterpart counterpart = counterpartOf(direction, path);
        items.push_back({path, std::move(counterpart.path), std::move(counterpart.refusal)});
    }
    return items;
}

} // namespace morvel
