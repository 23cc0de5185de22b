#include "core/check/GlobKey.h"

#include "core/check/MimeDatabaseFolders.h"

#include <algorithm>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace morvel {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

bool wildcard(char c)
{
    return c == '*' || c == '?' || c == '[';
}

// What in a name makes the database's patterns look past its first dot.
struct StemRules {
    bool known = false;
    std::unordered_set<std::string> stems; // whole-name patterns: the part before their first dot
    std::vector<std::string> prefixes;     // "readme*", "makefile.*": the literal start
    std::vector<std::string> endings;      // "[0-9][0-9][0-9].vdr", "*-x.tar": the end from the dot on
};

void addPattern(StemRules& rules, std::string pattern)
{
    pattern = lower(pattern);
    const auto firstWild = std::find_if(pattern.begin(), pattern.end(), wildcard);
    if (pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.' &&
        std::none_of(pattern.begin() + 1, pattern.end(), wildcard))
        return; // "*.pdf": its ending alone
    if (firstWild == pattern.end()) {
        rules.stems.insert(pattern.substr(0, pattern.find('.')));
        return;
    }
    if (firstWild != pattern.begin()) {
        rules.prefixes.emplace_back(pattern.begin(), firstWild);
        return;
    }
    // Starts with a wildcard: only a tail after "*" that begins with its own dot, or has none, lies
    // wholly in what follows a name's first dot.
    const std::string tail = pattern.substr(1);
    const std::size_t dot = pattern.find('.');
    if (pattern[0] == '*' && (tail.empty() || tail[0] == '.' || dot == std::string::npos))
        return;
    if (dot != std::string::npos) {
        std::string ending = pattern.substr(dot);
        // The literal end, as far as it goes ("[0-9].vdr" ends in ".vdr").
        const auto lastWild = std::find_if(ending.rbegin(), ending.rend(), wildcard);
        ending = std::string(lastWild.base(), ending.end());
        rules.endings.push_back(ending);
    } else {
        rules.known = false; // a pattern this reader cannot place: no shortcut at all
    }
}

StemRules parseGlobs(std::string_view globs2)
{
    StemRules rules;
    rules.known = true;
    bool any = false;
    std::istringstream in{std::string(globs2)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // weight:type:pattern[:flags]
        const std::size_t a = line.find(':');
        const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        const std::size_t c = line.find(':', b + 1);
        const std::string pattern = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
        if (pattern == "__NOGLOBS__" || pattern.empty())
            continue;
        any = true;
        addPattern(rules, pattern);
    }
    rules.known = rules.known && any;
    return rules;
}

const StemRules& systemRules()
{
    static const StemRules rules = [] {
        std::string all;
        for (const std::string& folder : mimeDatabaseFolders())
            all += readDatabaseFile(folder + "/globs2") + "\n";
        return parseGlobs(all);
    }();
    return rules;
}

std::optional<std::string> keyFor(std::string_view fileName, const StemRules& rules)
{
    if (!rules.known)
        return std::nullopt;
    const std::size_t dot = fileName.find('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    const std::string name = lower(fileName);
    if (rules.stems.count(name.substr(0, dot)))
        return std::nullopt;
    for (const std::string& prefix : rules.prefixes)
        if (name.rfind(prefix, 0) == 0)
            return std::nullopt;
    for (const std::string& ending : rules.endings)
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            return std::nullopt;
    return std::string(fileName.substr(dot));
}

} // namespace

std::optional<std::string> globKey(std::string_view fileName)
{
    return keyFor(fileName, systemRules());
}

std::optional<std::string> globKey(std::string_view fileName, std::string_view globs2)
{
    return keyFor(fileName, parseGlobs(globs2));
}

} // namespace morvel
