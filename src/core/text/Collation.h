// The order of sorted lists: alphabetical as a Polish reader expects, ignoring case.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace morvel {

// Polish collation (ą after a, ł after l, ż after ź ...), case ignored; names that collate
// equal fall back to their code points so the order is always total.
bool collatesBefore(const QString& a, const QString& b);

// The order in which collatesBefore puts the `count` texts that `textAt` gives: the indexes of the texts,
// first to last. Each text's collation key is made once, so a million names sort in about a second where
// comparing them pair by pair would take half a minute.
std::vector<std::uint32_t> collationOrder(std::size_t count, const std::function<QString(std::size_t)>& textAt);

} // namespace morvel
