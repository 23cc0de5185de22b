// The encrypt and decrypt commands: names of the counterparts, the run, and its report.
#pragma once

#include "cli/Options.h"
#include "core/cipher/Key.h"
#include "core/run/Run.h"

#include <vector>

namespace morvel::zak {

// FILE.zak -> FILE. Throws ExitError (exit code 2) for a name that does not end in ".zak" or has nothing
// before its last four characters.
std::string decryptedName(const std::string& name);

// Plans the run over the command's files whole (see commandFiles; rekey rewrites each FILE.zak
// in place), carries it out, reports on stderr and returns the exit code.
int executeRun(RunList files, const Key& key, const Options& options);

} // namespace morvel::zak
