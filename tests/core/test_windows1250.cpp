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

// One reading of UTF-8 serves the names, the messages' escaping and the password check.
TEST(Codepage, AUtf8SequenceIsMeasuredWhereItStarts)
{
    struct Case {
        std::string_view bytes;
        std::size_t whole, cutOffCounts;
    };
    const Case cases[] = {
        {"a", 0, 0},                // ASCII is no sequence of more than one byte
        {"\xC5\xBC", 2, 2},         // ż
        {"\xE2\x80\x9E", 3, 3},     // „
        {"\xF0\x9F\x98\x80", 4, 4}, // an emoji
        {"\xC0\xAF", 0, 0},         // overlong
        {"\xE0\x80\xAF", 0, 0},     // overlong
        {"\xED\xA0\x80", 0, 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0}, // no such lead byte
        {"\x80", 0, 0},             // a continuation byte alone
        {"\xE2\x80", 0, 2},         // cut off by the end
        {"\xE2\x28\xA1", 0, 0},     // broken, not cut off
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8SequenceAt(c.bytes, 0), c.whole) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(utf8SequenceAt(c.bytes, 0, true), c.cutOffCounts) << testing::PrintToString(std::string(c.bytes));
    }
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
