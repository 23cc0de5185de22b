// The core's errors in the user's language: those whose sentence the core gives as data are
// said here in words of morvel-zak's own; any other is shown as the core wrote it.
#pragma once

#include "core/text/Error.h"

#include <QString>

namespace morvel::zak {

// The error's text for a message, ended by a full stop where the error box would add one.
QString errorTextFor(const ErrorReport& error);

} // namespace morvel::zak
