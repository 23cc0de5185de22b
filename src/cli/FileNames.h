// The files a command works on: the names given, those of the --files-from lists, and with
// --recursive the regular files under the folders among them.
#pragma once

#include "cli/Options.h"
#include "core/run/RunList.h"

#include <string>
#include <vector>

namespace morvel::zak {

// The names in a list: one a line, or each ended by a NUL byte; empty ones are skipped. A
// name is taken byte for byte (no spaces or carriage returns dropped).
std::vector<std::string> splitNameList(const std::string& text, bool nullSeparated);

// Every file the command is to work on, in order: the names given, then those of the lists,
// each with its counterpart (FILE -> FILE.zak, FILE.zak -> FILE; rekey keeps the name).
// With --recursive a folder stands for the regular files under it (see collectRegularFiles):
// encrypt takes those not ending in ".zak", decrypt, cat and rekey those ending in it;
// temporaries of runs are never taken. What it passes over is noted on stderr unless --quiet.
// Throws ExitError (exit code 2) for a list it cannot read or a name given to decrypt, cat or rekey that
// does not end in ".zak" or has nothing before it (cat's "-" excepted), ExitError (exit code 1) for a folder.
RunList commandFiles(const Options& options);

} // namespace morvel::zak
