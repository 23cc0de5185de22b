// The window's words for the core's messages: Polish that agrees with its numbers and kinds.
#include "gui/CoreTexts.h"

#include <gtest/gtest.h>

using namespace morvel;

// The singular belongs to the number 1 alone, so 21, 101 and 1001 take "many". Numbers ending in
// 2, 3 or 4 take "few" unless the last two digits are 12, 13 or 14: 122 is "few" but 112 is
// "many".
TEST(CoreTexts, PolishPluralFormsFollowTheLastTwoDigits)
{
    const struct {
        std::uint64_t count;
        const char* form;
    } cases[] = {
        {0, "many"},
        {1, "one"},
        {2, "few"},
        {3, "few"},
        {4, "few"},
        {5, "many"},
        {11, "many"},
        {12, "many"},
        {13, "many"},
        {14, "many"},
        {15, "many"},
        {21, "many"},
        {22, "few"},
        {23, "few"},
        {24, "few"},
        {25, "many"},
        {101, "many"},
        {102, "few"},
        {111, "many"},
        {112, "many"},
        {122, "few"},
        {1001, "many"},
        {1012, "many"},
        {1022, "few"},
        {4000000003ULL, "few"},
        {4000000013ULL, "many"},
    };
    // The last two counts lie above 2147483647, the largest signed 32-bit value. Narrowed to int
    // they would turn negative and their remainders would no longer be 3 and 13.
    for (const auto& c : cases)
        EXPECT_STREQ(polishPlural(c.count, "one", "few", "many"), c.form) << c.count;
}

// Each count probes the plural rule in a full sentence: 262 and 1024 end in 62 and 24 and take
// "bajty", while 312 ends in 12 and takes "bajtów" despite its final 2.
TEST(CoreTexts, CountedWordsAgreeWithTheirNumber)
{
    const struct {
        std::uint64_t count;
        const char* words;
    } cases[] = {{256, "256 bajtów"}, {262, "262 bajty"}, {312, "312 bajtów"}, {1024, "1024 bajty"}};
    for (const auto& c : cases) {
        Message tooLong(MessageId::NameTooLong, {"f"}, c.count);
        // The limit is a field of its own, set after construction; the constructor's number is the
        // length the name would have had.
        tooLong.limit = 255;
        EXPECT_EQ(messageText(tooLong), std::string("Nazwa pliku „f” byłaby za długa: ") + c.words +
                                            ", a system plików przyjmuje najwyżej 255")
            << c.count;
    }
}

// Adjective, noun and participle all change with the count, so the whole phrase is compared and
// not just one word. Both messages must build the same phrase and differ only in how the sentence
// ends.
TEST(CoreTexts, HardLinksAgreeWithTheirCount)
{
    const struct {
        std::uint64_t count;
        const char* words;
    } cases[] = {
        {1, "1 inne dowiązanie twarde"},       {2, "2 inne dowiązania twarde"},
        {4, "4 inne dowiązania twarde"},       {5, "5 innych dowiązań twardych"},
        {11, "11 innych dowiązań twardych"},   {12, "12 innych dowiązań twardych"},
        {14, "14 innych dowiązań twardych"},   {21, "21 innych dowiązań twardych"},
        {22, "22 inne dowiązania twarde"},     {104, "104 inne dowiązania twarde"},
        {112, "112 innych dowiązań twardych"}, {1000, "1000 innych dowiązań twardych"},
    };
    for (const auto& c : cases) {
        // The pronoun has only two forms: "nim" for exactly one link and "nimi" for the rest, so
        // 21 takes "nimi" just as 2 does.
        const std::string under = c.count == 1 ? "nim" : "nimi";
        EXPECT_EQ(messageText(Message(MessageId::HardLinksPlain, {"a"}, c.count)),
                  std::string("„a” ma jeszcze ") + c.words + "; pod " + under + " jego treść zostałaby niezaszyfrowana")
            << c.count;
        EXPECT_EQ(messageText(Message(MessageId::HardLinksOldPassword, {"a.zak"}, c.count)),
                  std::string("„a.zak” ma jeszcze ") + c.words + "; pod " + under + " zostałby ze starym hasłem")
            << c.count;
    }
}

TEST(CoreTexts, KindsAreNamedInPolish)
{
    // Text and Certificate are translated by the window and carry no name of their own. Format
    // brings its name along, and that name is put into the sentence unchanged.
    EXPECT_EQ(misfitReason(ContentKind{KindWord::Text, {}}), QStringLiteral("po rozszyfrowaniu nie wygląda na tekst"));
    EXPECT_EQ(misfitReason(ContentKind{KindWord::Certificate, {}}),
              QStringLiteral("po rozszyfrowaniu nie wygląda na certyfikat"));
    EXPECT_EQ(misfitReason(ContentKind{KindWord::Format, "PDF"}),
              QStringLiteral("po rozszyfrowaniu nie wygląda na PDF"));
    // The file type travels in the message beside the count, which is zero here because this
    // sentence has no number in it.
    EXPECT_EQ(messageText(Message(MessageId::NotRegular, {"f"}, 0, FileType::Fifo)),
              "„f” nie jest zwykłym plikiem, lecz potokiem (FIFO)");
}
