#include "core/text/Collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <string_view>

namespace morvel {
namespace {

// One collator for the program: Polish, case ignored (secondary strength: accents count, case does not),
// punctuation and digits compared as characters. ICU collators are safe to share between threads for
// comparisons and keys.
const UCollator* polish()
{
    static const std::unique_ptr<UCollator, void (*)(UCollator*)> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("pl_PL", &status);
        if (U_FAILURE(status))
            c = ucol_open("", &status); // the root order rather than none
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return std::unique_ptr<UCollator, void (*)(UCollator*)>(c, ucol_close);
    }();
    return collator.get();
}

const UChar* units(const QString& s)
{
    static_assert(sizeof(UChar) == sizeof(char16_t));
    return reinterpret_cast<const UChar*>(s.utf16());
}

int length(const QString& s)
{
    return static_cast<int>(s.size());
}

// Collation keys, each with its closing 0, one after the other: a million small allocations would cost more
// than the keys.
struct SortKeys {
    std::string bytes;
    std::vector<std::uint32_t> starts{0}; // where each key starts, and where the last one ends
};

SortKeys sortKeys(std::size_t from, std::size_t to, const std::function<QString(std::size_t)>& textAt)
{
    SortKeys keys;
    keys.starts.reserve(to - from + 1);
    std::vector<uint8_t> key(256);
    for (std::size_t i = from; i < to; ++i) {
        const QString text = textAt(i);
        int size = ucol_getSortKey(polish(), units(text), length(text), key.data(), static_cast<int>(key.size()));
        if (size > static_cast<int>(key.size())) {
            key.resize(static_cast<std::size_t>(size));
            size = ucol_getSortKey(polish(), units(text), length(text), key.data(), size);
        }
        keys.bytes.append(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(size)); // with its 0
        keys.starts.push_back(static_cast<std::uint32_t>(keys.bytes.size()));
    }
    return keys;
}

// Eight bytes of a key from `depth` on, as a number that compares as the bytes do; 0 past the key's end.
std::uint64_t keyWindow(std::string_view key, std::size_t depth)
{
    std::uint64_t window = 0;
    for (std::size_t i = depth; i < depth + 8; ++i)
        window = window << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return window;
}

bool endsKey(std::uint64_t window)
{
    for (int shift = 0; shift < 64; shift += 8) {
        if (((window >> shift) & 0xff) == 0)
            return true;
    }
    return false;
}

struct KeySlot {
    std::uint64_t window; // eight bytes of the key, from the depth being sorted
    std::uint32_t index;
};

// The keys of the texts, made in two halves.
struct KeyTable {
    const SortKeys& first;
    const SortKeys& second; // from text `split` on
    std::uint32_t split;
    std::string_view operator[](std::uint32_t i) const
    {
        const SortKeys& half = i < split ? first : second;
        const std::uint32_t k = i < split ? i : i - split;
        return std::string_view(half.bytes).substr(half.starts[k], half.starts[k + 1] - half.starts[k]);
    }
};

// Sorts the slots by their keys from `depth` on, eight bytes at a time: names of a folder share long
// beginnings (IMG_0001 …), and comparing whole keys through the index cost a cache miss and a long compare
// each time. Groups whose keys are equal to the end go to `tie`.
template <class Tie>
void sortByKeys(std::vector<KeySlot>::iterator first, std::vector<KeySlot>::iterator last, std::size_t depth,
                const KeyTable& keys, const Tie& tie)
{
    for (auto it = first; it != last; ++it)
        it->window = keyWindow(keys[it->index], depth);
    std::sort(first, last, [](const KeySlot& a, const KeySlot& b) { return a.window < b.window; });
    for (auto group = first; group != last;) {
        auto end = group + 1;
        while (end != last && end->window == group->window)
            ++end;
        if (end - group > 1) {
            if (endsKey(group->window))
                std::sort(group, end, tie);
            else
                sortByKeys(group, end, depth + 8, keys, tie);
        }
        group = end;
    }
}

} // namespace

bool collatesBefore(const QString& a, const QString& b)
{
    const UCollationResult order = ucol_strcoll(polish(), units(a), length(a), units(b), length(b));
    if (order != UCOL_EQUAL)
        return order == UCOL_LESS;
    return a < b;
}

std::vector<std::uint32_t> collationOrder(std::size_t count, const std::function<QString(std::size_t)>& textAt)
{
    // The keys of the second half are made on a second thread: making them is most of the work.
    const std::size_t split = count < 20000 ? count : count / 2;
    auto secondHalf = std::async(split < count ? std::launch::async : std::launch::deferred, sortKeys, split, count,
                                 std::cref(textAt));
    const SortKeys first = sortKeys(0, split, textAt);
    const SortKeys second = secondHalf.get();
    std::vector<KeySlot> sorted(count);
    for (std::size_t i = 0; i < count; ++i)
        sorted[i].index = static_cast<std::uint32_t>(i);
    const KeyTable table{first, second, static_cast<std::uint32_t>(split)};
    // Keys that are equal to the end are those of texts that collate equal: code points decide, as in
    // collatesBefore, so the order is total.
    sortByKeys(sorted.begin(), sorted.end(), 0, table,
               [&](const KeySlot& a, const KeySlot& b) { return textAt(a.index) < textAt(b.index); });
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = sorted[i].index;
    return order;
}

std::vector<std::uint32_t> collationOrderOfNearlySorted(std::size_t count,
                                                        const std::function<QString(std::size_t)>& textAt)
{
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    // Texts that collate equal stand together; each such run is put in code-point order, as collatesBefore
    // breaks ties.
    const auto settleTies = [&](std::size_t first, std::size_t end) {
        if (end - first > 1)
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(first),
                      order.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](std::uint32_t a, std::uint32_t b) { return textAt(a) < textAt(b); });
    };
    std::size_t tiedFrom = 0;
    QString previous = count > 0 ? textAt(0) : QString();
    for (std::size_t i = 1; i < count; ++i) {
        QString text = textAt(i);
        const UCollationResult r = ucol_strcoll(polish(), units(previous), length(previous), units(text), length(text));
        if (r == UCOL_GREATER)
            return collationOrder(count, textAt);
        if (r == UCOL_LESS) {
            settleTies(tiedFrom, i);
            tiedFrom = i;
        }
        previous = std::move(text);
    }
    settleTies(tiedFrom, count);
    return order;
}

} // namespace morvel
