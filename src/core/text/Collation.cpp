#include "core/text/Collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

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
    // All keys in one buffer: a million small allocations would cost more than the keys.
    std::string keys;
    std::vector<std::uint32_t> starts(count + 1);
    std::vector<uint8_t> key(256);
    for (std::size_t i = 0; i < count; ++i) {
        const QString text = textAt(i);
        int size = ucol_getSortKey(polish(), units(text), length(text), key.data(), static_cast<int>(key.size()));
        if (size > static_cast<int>(key.size())) {
            key.resize(static_cast<std::size_t>(size));
            size = ucol_getSortKey(polish(), units(text), length(text), key.data(), size);
        }
        starts[i] = static_cast<std::uint32_t>(keys.size());
        keys.append(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(size)); // with its 0
    }
    starts[count] = static_cast<std::uint32_t>(keys.size());

    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        // Keys end in a 0 byte that no key has inside, so strcmp compares them as ICU means.
        const int byKey = std::strcmp(keys.data() + starts[a], keys.data() + starts[b]);
        if (byKey != 0)
            return byKey < 0;
        return textAt(a) < textAt(b); // the same fall-back as collatesBefore: a total order
    });
    return order;
}

} // namespace morvel
