// The program's settings, read (never written) from Morvel.ini in the user's config folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace morvel::settings {

// Each is read anew on every call, so an edited file takes effect at the next use.
QString defaultPassword(); // shipped value "uzo"
QString authorName();
QString authorWebAddress(); // none shipped: empty

// Where the settings file lives: $XDG_CONFIG_HOME/Morvel/Morvel.ini (~/.config by default).
QString filePath();

// The value of `key` in the text of an INI file, read whole as the user wrote it: the text
// after "=" without the spaces around it, commas, semicolons and backslashes included. A value
// in double quotes is the text between them (so it can keep outer spaces), where a backslash
// before a quote or a backslash stands for that character. Keys count outside any section and
// in [General]; the last one wins.
// Nothing when the key is absent.
std::optional<QString> iniValue(const QByteArray& text, const QString& key);

} // namespace morvel::settings
