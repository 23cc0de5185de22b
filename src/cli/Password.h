// Getting the password: from the terminal without echo, from a file or from stdin, never argv.
#pragma once

#include "cli/Options.h"

#include <QString>

#include <stdexcept>
#include <string>

namespace morvel::zak {

// The password's Windows-1250 bytes, read from the source the options name. For encryption
// a password typed on the terminal is asked twice. Throws ExitError (exit code 3), or Cancelled when
// the user interrupts the question.
std::string readPassword(const Options& options);

// rekey: the new password's Windows-1250 bytes, from --new-password-file or asked twice on
// the terminal. Throws ExitError (exit code 3) or Cancelled.
std::string readNewPassword(const Options& options);

// The first line of `text`, without its line end (LF or CR LF).
std::string firstLine(const std::string& text);

} // namespace morvel::zak
