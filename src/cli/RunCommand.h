// The encrypt and decrypt commands: names of the counterparts, the run, and its report.
#pragma once

#include "cli/Options.h"
#include "core/cipher/Key.h"
#include "core/run/PasswordScreen.h"
#include "core/run/Run.h"

#include <vector>

namespace morvel::zak {

// FILE.zak -> FILE. Throws ExitError (exit code 2) for a name that does not end in ".zak" or has nothing
// before its last four characters.
std::string decryptedName(const std::string& name);

// Plans the run over the command's files whole (see commandFiles; rekey rewrites each FILE.zak
// in place), carries it out, reports on stderr and returns the exit code.
// With `misfits`, the password is judged for each planned file while the run goes on, the files it
// does not seem to fit are passed over, untouched, and they are put there (the caller names them);
// when they are all the run had, nothing is said of the run.
int executeRun(RunList files, const Key& key, const Options& options, std::vector<PasswordMisfit>* misfits = nullptr);

} // namespace morvel::zak
