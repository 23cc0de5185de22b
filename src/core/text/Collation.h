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
// comparing them pair by pair would take half a minute. `textAt` is called from two threads at once.
std::vector<std::uint32_t> collationOrder(std::size_t count, const std::function<QString(std::size_t)>& textAt);

// The same order for texts that are mostly in it already (the file list's names, upper-cased: case does not
// count, so only names that collate equal may change places): one pass over neighbours, no keys; a full
// collationOrder only when a pair is out of order.
std::vector<std::uint32_t> collationOrderOfNearlySorted(std::size_t count,
                                                        const std::function<QString(std::size_t)>& textAt);

} // namespace morvel
