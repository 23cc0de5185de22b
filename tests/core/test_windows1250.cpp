#include "core/text/Names.h"
#include "core/text/Windows1250.h"

#include <QStringDecoder>

#include <algorithm>

#include <gtest/gtest.h>

using namespace morvel;

TEST(Codepage, PolishLettersHaveTheirWindows1250Bytes)
{
    const auto bytes = toWindows1250(QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::string("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"));
    EXPECT_EQ(*toWindows1250(QStringLiteral("uzo")), "uzo");
}

TEST(Codepage, CharactersWithoutAByteAreRefusedAndNamed)
{
    QString bad;
    EXPECT_FALSE(toWindows1250(QStringLiteral("ab€ж"), &bad)); // € has a byte, ж has none
    EXPECT_EQ(bad, QStringLiteral("ж"));
    EXPECT_FALSE(toWindows1250(QStringLiteral("x😀"), &bad));
    EXPECT_EQ(bad, QStringLiteral("😀"));
    EXPECT_FALSE(toWindows1250(QString(QChar(0)), &bad)) << "a NUL would cut the password short";
}

TEST(Codepage, TableAgreesWithTheSystemDecoderForEveryAssignedByte)
{
    QStringDecoder icu("windows-1250");
    if (!icu.isValid())
        GTEST_SKIP() << "no Windows-1250 decoder in this Qt";
    const int unassigned[] = {0x81, 0x83, 0x88, 0x90, 0x98};
    for (int b = 1; b < 256; ++b) {
        if (std::find(std::begin(unassigned), std::end(unassigned), b) != std::end(unassigned))
            continue;
        const std::string one(1, static_cast<char>(b));
        const QString expected = icu.decode(QByteArray(one.data(), 1));
        EXPECT_EQ(fromWindows1250(one), expected) << b;
        EXPECT_EQ(toWindows1250(expected).value_or("?"), one) << b;
    }
}

TEST(Codepage, DisplayNamesDecodeUtf8ElseWindows1250)
{
    EXPECT_EQ(displayName("żółw.txt"), QStringLiteral("żółw.txt"));
    EXPECT_EQ(displayName("\xBF\xF3\xB3w.txt"), QStringLiteral("żółw.txt")); // the same name in Windows-1250
    EXPECT_EQ(nameBytes(QStringLiteral("żółw")), "żółw");
    EXPECT_TRUE(isValidUtf8("zażółć"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(isValidUtf8("abc\xE2\x82"));  // truncated
}

TEST(Codepage, UpperCasingChangesOnlyAsciiLetters)
{
    EXPECT_EQ(upperAscii("żółw.txt"), "żółW.TXT");
    EXPECT_EQ(upperAscii("/tmp/a-b_c.1z"), "/TMP/A-B_C.1Z");
    EXPECT_EQ(upperAscii("\xBF\xF3\xB3w"), "\xBF\xF3\xB3W");
}

TEST(Codepage, CharactersAreCountedAsTheUserSeesThem)
{
    const struct {
        const char* name;
        std::size_t characters;
        const char* withoutFour; // the name less its last four characters
    } cases[] = {
        {"A.ZAK", 5, "A"},
        {"ABĆD", 4, ""},                           // 5 bytes, 4 characters
        {"ZAŻÓŁĆ", 6, "ZA"},                       // never cut inside a letter
        {"\xBF\xF3\xB3W.ZAK", 8, "\xBF\xF3\xB3W"}, // not UTF-8: one byte, one character
        {"", 0, ""},
        {"€€€€€", 5, "€"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(characterCount(c.name), c.characters) << c.name;
        EXPECT_EQ(dropLastCharacters(c.name, 4), c.withoutFour) << c.name;
    }
}
