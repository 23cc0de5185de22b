// How a file's counterpart is named: encryption appends ".zak", decryption drops the last
// four characters. The one rule for the window and the command line.
#pragma once

#include "core/run/RunPlan.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

enum class Direction { Encrypt, Decrypt };

inline constexpr std::string_view kEncryptedSuffix = ".zak";

// The counterpart's path, or why there is none.
struct Counterpart {
    std::string path;
    std::optional<MessageId> refusal; // set when the file cannot have a counterpart
};

// The counterpart of the file at `path`: in the same folder, named after `name`, the file's
// own name as the counterpart is to spell it (the window upper-cases it). Encryption appends
// ".zak"; decryption drops the last four characters as the user sees them, whatever they are,
// and is refused when nothing would remain.
Counterpart counterpartOf(Direction direction, const std::string& path, const std::string& name);
// The same with the name spelled as the path has it.
Counterpart counterpartOf(Direction direction, const std::string& path);

// True when `name` ends in ".zak", in any case.
bool hasEncryptedSuffix(std::string_view name);

// A run over `paths` in order: each becomes its counterpart, spelled as given. A path that has
// none carries its refusal.
std::vector<RunItem> planCounterparts(Direction direction, const std::vector<std::string>& paths);

} // namespace morvel
