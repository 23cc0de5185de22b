// How a file's counterpart is named: encryption appends ".zak", decryption drops the last
// four characters. The one rule for the window and the command line.
#pragma once

#include "core/cipher/Run.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvel {

enum class Direction { Encrypt, Decrypt };

inline constexpr std::string_view kEncryptedSuffix = ".zak";

// The counterpart's name, or why there is none.
struct Counterpart {
    std::string name;
    std::string refusal; // set when the name cannot have a counterpart
};

// Encryption: `name` followed by ".zak". Decryption: `name` without its last four
// characters, whatever they are; refused when nothing of the file's own name would remain.
Counterpart counterpartOf(Direction direction, const std::string& name);

// True when `name` ends in ".zak", in any case.
bool hasEncryptedSuffix(std::string_view name);

// A run over `names` in order: each becomes its counterpart. A name that has none carries
// its refusal.
std::vector<RunItem> planCounterparts(Direction direction, const std::vector<std::string>& names);

} // namespace morvel
