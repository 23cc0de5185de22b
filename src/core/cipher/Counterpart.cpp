#include "core/cipher/Counterpart.h"

#include "core/fs/Paths.h"
#include "core/text/Names.h"

namespace morvel {
namespace {

constexpr std::size_t kDroppedChars = 4;

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

Counterpart counterpartOf(Direction direction, const std::string& name)
{
    if (direction == Direction::Encrypt)
        return {name + std::string(kEncryptedSuffix), {}};
    // The four characters must leave a name in the same folder, never the folder itself.
    if (baseName(name).size() <= kDroppedChars)
        return {{}, "Nie można rozszyfrować " + quoted(name) + ": nie ma nazwy przed czterema ostatnimi znakami"};
    return {name.substr(0, name.size() - kDroppedChars), {}};
}

bool hasEncryptedSuffix(std::string_view name)
{
    if (name.size() < kEncryptedSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - kEncryptedSuffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (asciiLower(tail[i]) != kEncryptedSuffix[i])
            return false;
    }
    return true;
}

std::vector<RunItem> planCounterparts(Direction direction, const std::vector<std::string>& names)
{
    std::vector<RunItem> items;
    items.reserve(names.size());
    for (const std::string& name : names) {
        Counterpart counterpart = counterpartOf(direction, name);
        items.push_back({name, std::move(counterpart.name), std::move(counterpart.refusal)});
    }
    return items;
}

} // namespace morvel
