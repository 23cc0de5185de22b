// The password transform: each byte at file offset k is XORed with password byte
// ((k mod 4) mod L) + 1, so the key pattern repeats every 4 bytes whatever the length.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvel {

class Key {
public:
    // `password` holds the password's bytes; it must not be empty.
    explicit Key(std::string_view password);

    // The 4-byte pattern for offsets 0, 1, 2, 3 (mod 4).
    const std::array<std::uint8_t, 4>& pattern() const noexcept { return pattern_; }

    // XORs `n` bytes that start at file offset `offset` in place.
    void apply(std::uint8_t* data, std::size_t n, std::uint64_t offset) const noexcept;

private:
    std::array<std::uint8_t, 4> pattern_{};
    std::uint64_t word_ = 0; // the pattern repeated over 8 bytes
};

// The key that turns bytes under `from` into bytes under `to` in one pass: XOR is its own
// inverse, so their patterns combined undo the one and apply the other.
Key keyChange(const Key& from, const Key& to);

// The password's Windows-1250 bytes. Throws Error naming the first character that has no
// such byte, before any file is touched.
std::string passwordBytes(const QString& text);

} // namespace morvel
