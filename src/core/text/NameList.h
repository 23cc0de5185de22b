// NameList: names kept once each in their bytes, one after the other in one buffer, each found by where it
// starts: a million names cost their bytes and four more each, with no allocation per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

class NameList {
public:
    std::size_t size() const noexcept { return starts_.size() - 1; }
    bool empty() const noexcept { return starts_.size() == 1; }
    std::string_view operator[](std::size_t i) const noexcept
    {
        return std::string_view(bytes_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    }

    // Room for `count` more names of `bytes` bytes together.
    void reserve(std::size_t count, std::size_t bytes);
    // Throws std::length_error past 4 GiB of names.
    void push_back(std::string_view name);
    // Frees the memory too.
    void clear() noexcept;
    // Keeps the names for which `drop` is false, in their order.
    template <class Predicate> void eraseIf(Predicate drop);
    // The names in `order` (indexes into this list).
    NameList permuted(const std::vector<std::uint32_t>& order) const;
    std::vector<std::string> toStrings() const;

    friend bool operator==(const NameList& a, const NameList& b) = default;

private:
    std::string bytes_;                    // every name, one after the other
    std::vector<std::uint32_t> starts_{0}; // where each name starts in bytes_, and where the last one ends
};

template <class Predicate> void NameList::eraseIf(Predicate drop)
{
    // In place: a kept name only ever moves towards the front.
    std::size_t kept = 0;
    std::uint32_t end = 0;
    for (std::size_t i = 0; i < size(); ++i) {
        const std::uint32_t from = starts_[i];
        const std::uint32_t length = starts_[i + 1] - from;
        if (drop(std::string_view(bytes_).substr(from, length)))
            continue;
        std::char_traits<char>::move(bytes_.data() + end, bytes_.data() + from, length);
        starts_[kept++] = end;
        end += length;
    }
    starts_[kept] = end;
    starts_.resize(kept + 1);
    bytes_.resize(end);
}

} // namespace morvel
