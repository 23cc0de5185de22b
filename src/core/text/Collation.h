// The order of sorted lists: alphabetical as a Polish reader expects, ignoring case.
#pragma once

#include <QString>

namespace morvel {

// Polish collation (ą after a, ł after l, ż after ź ...), case ignored; names that collate
// equal fall back to their code points so the order is always total.
bool collatesBefore(const QString& a, const QString& b);

} // namespace morvel
