/*
 * Checks how the path of the file to write is derived from the path of the file to read, on plain
 * strings without creating files. Encrypting appends ".zak"; decrypting drops the last four
 * characters, whatever they are, and refuses when no name would be left. A plan applies this to a
 * list of names, keeping a refused one in its place.
 */
#include "core/run/Counterpart.h"

#include <gtest/gtest.h>

using namespace morvel;

TEST(Counterpart, EncryptionAppendsZakDecryptionDropsFourCharacters)
{
    // "ZAŻÓŁĆ" loses four letters that take eight bytes in UTF-8, and "ABĆD" is refused although
    // it has five bytes.
    const struct {
        Direction direction;
        const char* name;
        const char* counterpart; // empty: refused
    } cases[] = {
        {Direction::Encrypt, "REPORT.TXT", "REPORT.TXT.zak"},
        {Direction::Encrypt, "/HOME/U/A", "/HOME/U/A.zak"},
        {Direction::Encrypt, "A.ZAK", "A.ZAK.zak"},
        {Direction::Decrypt, "REPORT.TXT.ZAK", "REPORT.TXT"},
        {Direction::Decrypt, "/HOME/U/A.ZAK", "/HOME/U/A"},
        // Whatever the last four characters are.
        {Direction::Decrypt, "NOTES.TXT", "NOTES"},
        {Direction::Decrypt, "ABCDE", "A"},
        // Nothing of the file's own name would remain, or only its folder.
        {Direction::Decrypt, ".ZAK", ""},
        {Direction::Decrypt, "ABCD", ""},
        {Direction::Decrypt, "/HOME/U/.ZAK", ""},
        {Direction::Decrypt, "/HOME/U/ABC", ""},
        // Four characters as the user sees them, never four bytes.
        {Direction::Decrypt, "ZAŻÓŁĆ", "ZA"},
        {Direction::Decrypt, "ABĆD", ""},
        {Direction::Decrypt, "x/ŻÓŁW.ZAK", "x/ŻÓŁW"},
    };
    for (const auto& c : cases) {
        const Counterpart got = counterpartOf(c.direction, c.name);
        EXPECT_EQ(got.path, c.counterpart) << c.name;
        // Path and refusal exclude each other: an empty path comes with a refusal, any other
        // without one.
        EXPECT_EQ(!got.refusal, *c.counterpart != '\0') << c.name;
    }
}

TEST(Counterpart, TheCounterpartLiesBesideTheFileSpelledAsAsked)
{
    // The folder comes from the second argument and the name from the third, so "/home/u/" and
    // "REPORT.TXT" are joined before the suffix is added.
    EXPECT_EQ(counterpartOf(Direction::Encrypt, "/home/u/report.txt", "REPORT.TXT").path, "/home/u/REPORT.TXT.zak");
    EXPECT_EQ(counterpartOf(Direction::Decrypt, "x/a.zak", "A.ZAK").path, "x/A");
    EXPECT_EQ(counterpartOf(Direction::Decrypt, "a.zak", "A.ZAK").path, "A") << "a bare name stays bare";
    EXPECT_EQ(counterpartOf(Direction::Encrypt, "/a", "A").path, "/A.zak");
}

TEST(Counterpart, ARefusalSaysWhy)
{
    EXPECT_EQ(counterpartOf(Direction::Decrypt, "/tmp/.zak").refusal, MessageId::NoNameBeforeSuffix);
}

TEST(Counterpart, TheSuffixMatchesInAnyCase)
{
    // ".zak" alone has the suffix, even though decrypting it is refused.
    for (const char* name : {"a.zak", "a.ZAK", "a.Zak", ".zak", "dir/x.zAk"})
        EXPECT_TRUE(hasEncryptedSuffix(name)) << name;
    for (const char* name : {"a.zakx", "a.za", "zak", "", "a.zak/"})
        EXPECT_FALSE(hasEncryptedSuffix(name)) << name;
}

TEST(Counterpart, APlanKeepsTheOrderAndCarriesRefusals)
{
    const std::vector<RunItem> items = planCounterparts(Direction::Decrypt, {"B.ZAK", "ABC", "A.ZAK"});
    ASSERT_EQ(items.size(), 3u);
    // "ABC" is refused but still holds index 1, so "A.ZAK" stays at index 2.
    EXPECT_EQ(items[0].source, "B.ZAK");
    EXPECT_EQ(items[0].dest, "B");
    EXPECT_TRUE(items[1].refusal);
    EXPECT_EQ(items[2].dest, "A");
}
