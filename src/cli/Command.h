// The encrypt and decrypt commands: names of the counterparts, the run, and its report.
#pragma once

#include "cli/Options.h"
#include "core/cipher/Key.h"
#include "core/run/Run.h"

#include <vector>

namespace morvel::zak {

// FILE.zak -> FILE. Throws UsageError for a name that does not end in ".zak" or has nothing
// before its last four characters.
std::string decryptedName(const std::string& name);

// The run for the command's files: FILE -> FILE.zak, or FILE.zak -> FILE, names spelled as
// given; rekey rewrites each FILE.zak in place. Throws UsageError for a decryption name that does not end in ".zak", or
// has nothing before it, before anything is done.
std::vector<RunItem> runItems(Command command, const std::vector<std::string>& files);

// Plans the run whole, carries it out, reports on stderr and returns the exit code.
int executeRun(const std::vector<RunItem>& items, const Key& key, const Options& options);

} // namespace morvel::zak
