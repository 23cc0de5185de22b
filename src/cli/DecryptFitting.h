// The decrypt command with the password check: the files the password fits are decrypted, the
// ones it does not seem to fit are left as they are and named.
#pragma once

#include "cli/Options.h"
#include "core/cipher/Key.h"
#include "core/run/RunList.h"

namespace morvel::zak {

// Judges every file's decrypted beginning, decrypts those that fit as executeRun does, and names
// the misfits on stderr. Returns the run's exit code when it failed, otherwise 4 when any file was
// left for not fitting, otherwise 0.
int decryptFitting(RunList files, const Key& key, const Options& options);

} // namespace morvel::zak
