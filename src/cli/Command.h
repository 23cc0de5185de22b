// The encrypt and decrypt commands: names of the counterparts, the run, and its report.
#pragma once

#include "cli/Options.h"
#include "core/cipher/Key.h"
#include "core/run/Run.h"

#include <vector>

namespace morvel::zak {

// The run for the command line's files: FILE -> FILE.zak, or FILE.zak -> FILE, names spelled
// as given. Throws UsageError for a decryption name that does not end in ".zak", before
// anything is done.
std::vector<RunItem> runItems(const Options& options);

// Plans the run whole, carries it out, reports on stderr and returns the exit code.
int executeRun(const std::vector<RunItem>& items, const Key& key, const Options& options);

} // namespace morvel::zak
