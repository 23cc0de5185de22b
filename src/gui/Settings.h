// The program's settings, read (never written) from Morvel.ini in the user's config folder.
#pragma once

#include <QString>

namespace morvel::settings {

// Each is read anew on every call, so an edited file takes effect at the next use.
QString defaultPassword(); // shipped value "uzo"
QString authorName();
QString authorWebAddress();

// Where the settings file lives: $XDG_CONFIG_HOME/Morvel/Morvel.ini (~/.config by default).
QString filePath();

} // namespace morvel::settings
