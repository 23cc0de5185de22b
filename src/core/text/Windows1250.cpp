/*
 * Converts between QString and Windows-1250 with one table for the upper 128 bytes, and checks
 * UTF-8 by hand. Encoding searches the table and decoding indexes it, so both directions follow
 * the same data. The UTF-8 check steps through the text sequence by sequence, leaving the rules
 * for multi-byte forms to utf8SequenceAt.
 */
#include "core/text/Windows1250.h"

#include <array>

namespace morvel {
namespace {

// Unicode code points of the bytes 0x80..0xFF; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

std::optional<char> encodeChar(char16_t c)
{
    if (c < 0x80)
        return static_cast<char>(c);
    // A plain search of 128 entries; the position found plus 0x80 is the byte, so U+0104 at index
    // 37 gives 0xA5. The zero marks cannot match, since values below 0x80 have already returned.
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> toWindows1250(const QString& text, QString* badChar)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // U+0000 is refused here, although encodeChar would give it the byte 0.
        const auto byte = (c == 0) ? std::nullopt : encodeChar(c);
        if (!byte) {
            if (badChar) {
                // A character beyond U+FFFF takes two UTF-16 units, and the first one already
                // fails. Both are reported, so that the caller can show the whole character and
                // not half of it.
                const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
                *badChar = text.mid(i, pair ? 2 : 1);
            }
            return std::nullopt;
        }
        out += *byte;
    }
    return out;
}

QString fromWindows1250(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += QChar(static_cast<char16_t>(b));
        } else {
            // An unassigned byte keeps its own value, 0x81 becoming U+0081, so no input byte is
            // lost or makes decoding fail. The way back is closed: toWindows1250 finds no entry
            // for U+0081 and refuses it.
            const char16_t u = kUpperHalf[b - 0x80];
            out += QChar(u ? u : static_cast<char16_t>(b));
        }
    }
    return out;
}

// Needs i < bytes.size(), because the first byte is read without a check.
std::size_t utf8SequenceAt(std::string_view bytes, std::size_t i, bool cutOffCounts) noexcept
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = at(i);
    // The lead byte fixes the length. C0 and C1 could only begin overlong forms, F5 and above lie
    // past U+10FFFF, and 80 to BF only continue a sequence, so these get 0 as ASCII does.
    const std::size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length == 0)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        // The bytes before the cut have already passed the range check: with E2 82 at the very
        // end, a cut-off sequence counts as 2.
        if (i + k >= bytes.size())
            return cutOffCounts ? bytes.size() - i : 0;
        const unsigned char c = at(i + k);
        // Only the second byte ever has a narrower range. ED A0 would begin U+D800, a surrogate,
        // hence the limit of 9F after ED.
        unsigned char low = 0x80, high = 0xBF;
        if (k == 1 && b == 0xE0)
            low = 0xA0; // no overlong forms, no surrogates, nothing past U+10FFFF
        else if (k == 1 && b == 0xED)
            high = 0x9F;
        else if (k == 1 && b == 0xF0)
            low = 0x90;
        else if (k == 1 && b == 0xF4)
            high = 0x8F;
        if (c < low || c > high)
            return 0;
    }
    return length;
}

bool isValidUtf8(std::string_view s) noexcept
{
    std::size_t i = 0;
    while (i < s.size()) {
        // ASCII has to be stepped over here, because utf8SequenceAt answers 0 for it, which below
        // means invalid. An empty string is valid.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceAt(s, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace morvel
