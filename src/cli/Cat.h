// The cat command: the decrypted bytes of encrypted files on standard output, nothing on
// disk changed.
#pragma once

#include "core/cipher/Key.h"

#include <string>
#include <vector>

namespace morvel::zak {

// Writes the decrypted bytes of each file, in order, to standard output ("-" is an encrypted
// stream on standard input). Every name must end in ".zak" (ExitError, exit code 2, otherwise), and every
// file must be there and be a regular file before the first byte is written; a link to one
// is read like any reader reads it, since nothing is written or deleted. A failure stops at
// that file: what was written before stays written. Returns the exit code; a closed standard
// output ends it quietly, as it ends a filter. With `checkPassword`, a file whose decrypted
// beginning does not fit its name is passed over before any byte of it is written; the others
// are written, and the misfits are named at the end (exit code 4).
int catFiles(const std::vector<std::string>& names, const Key& key, bool checkPassword = true);

// Throws ExitError (exit code 2) when standard output is a terminal: a filter's output is for a file
// or a pipe, not for the screen.
void refuseTerminalOutput();

// encrypt - and decrypt -: standard input transformed with `key` to standard output, nothing on
// disk. With `checkPassword` (decrypt), a stream whose decrypted beginning does not fit is not
// written at all (exit code 4), as cat - does. Returns the exit code.
int filterStream(const Key& key, bool checkPassword);

} // namespace morvel::zak
