/*
 * Appends, copies and frees names held in one byte buffer, with 32-bit offsets that mark where one
 * name ends and the next starts.
 */
#include "core/text/NameList.h"

#include <limits>
#include <stdexcept>

namespace morvel {

void NameList::reserve(std::size_t count, std::size_t bytes)
{
    bytes_.reserve(bytes_.size() + bytes);
    starts_.reserve(starts_.size() + count);
}

void NameList::push_back(std::string_view name)
{
    // Written as a subtraction because bytes_ stays within the 32-bit maximum, so the check itself
    // cannot wrap.
    if (name.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size())
        throw std::length_error("Too many names");
    bytes_ += name;
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void NameList::clear() noexcept
{
    // Swapping with a temporary gives up the buffer, which the string's own clear() may keep.
    std::string().swap(bytes_);
    // The single 0 must remain: size() subtracts one from the number of offsets.
    starts_.assign(1, 0);
    starts_.shrink_to_fit();
}

NameList NameList::permuted(const std::vector<std::uint32_t>& order) const
{
    NameList out;
    out.reserve(order.size(), bytes_.size());
    for (const std::uint32_t i : order)
        out.push_back((*this)[i]);
    return out;
}

std::vector<std::string> NameList::toStrings() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        out.emplace_back((*this)[i]);
    return out;
}

} // namespace morvel
