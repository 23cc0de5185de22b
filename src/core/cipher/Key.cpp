#include "core/cipher/Key.h"

#include "core/text/Error.h"
#include "core/text/Windows1250.h"

#include <cassert>
#include <cstring>

namespace morvel {

Key::Key(std::string_view password)
{
    assert(!password.empty());
    const std::size_t length = password.size();
    for (std::size_t i = 0; i < 4; ++i)
        pattern_[i] = static_cast<std::uint8_t>(password[(i % length)]);
    std::uint8_t eight[8];
    for (std::size_t i = 0; i < 8; ++i)
        eight[i] = pattern_[i % 4];
    std::memcpy(&word_, eight, sizeof word_);
}

Key keyChange(const Key& from, const Key& to)
{
    std::string pattern(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        pattern[i] = static_cast<char>(from.pattern()[i] ^ to.pattern()[i]);
    return Key(pattern);
}

void Key::apply(std::uint8_t* data, std::size_t n, std::uint64_t offset) const noexcept
{
    std::size_t i = 0;
    // Head: bring the offset to a multiple of 4 so the word pattern lines up.
    while (i < n && (offset + i) % 4 != 0) {
        data[i] ^= pattern_[(offset + i) % 4];
        ++i;
    }
    // Body: 8 bytes at a time; the compiler vectorises this loop.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, sizeof w);
        w ^= word_;
        std::memcpy(data + i, &w, sizeof w);
    }
    for (; i < n; ++i)
        data[i] ^= pattern_[(offset + i) % 4];
}

std::string passwordBytes(const QString& text)
{
    QString bad;
    auto bytes = toWindows1250(text, &bad);
    if (!bytes) {
        throw Error(Message{MessageId::PasswordCharacter, {}, 0, FileType::Special, bad.toStdString()});
    }
    return *bytes;
}

} // namespace morvel
