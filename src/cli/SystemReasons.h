// Why the system refused something, in morvel-zak's words: the I/O codes keep their fixed texts
// ("File not found", as the window shows them); the system's own reasons ("Input/output error")
// are worded here, so that a Polish locale reads them in Polish.
#pragma once

#include <QString>

#include <string>

namespace morvel::zak {

// The reason for errno `err`, in the user's language.
QString systemReason(int err);

// A text the core wrote for an error without a message: a system's reason in the user's language,
// anything else escaped as it is.
QString reasonText(const std::string& text);

} // namespace morvel::zak
