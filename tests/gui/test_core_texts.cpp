// The window's words for the core's messages: Polish that agrees with its numbers and kinds.
#include "gui/CoreTexts.h"

#include <gtest/gtest.h>

using namespace morvel;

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
        EXPECT_EQ(messageText(Message(MessageId::HardLinksPlain, {"a"}, c.count)),
                  std::string("„a” ma jeszcze ") + c.words + "; pod nimi jego treść zostałaby niezaszyfrowana")
            << c.count;
        EXPECT_EQ(messageText(Message(MessageId::HardLinksOldPassword, {"a.zak"}, c.count)),
                  std::string("„a.zak” ma jeszcze ") + c.words + "; pod nimi zostałby ze starym hasłem")
            << c.count;
    }
}

TEST(CoreTexts, KindsAreNamedInPolish)
{
    EXPECT_EQ(misfitReason(ContentKind{KindWord::Text, {}}), QStringLiteral("po rozszyfrowaniu nie wygląda na tekst"));
    EXPECT_EQ(misfitReason(ContentKind{KindWord::Certificate, {}}),
              QStringLiteral("po rozszyfrowaniu nie wygląda na certyfikat"));
    EXPECT_EQ(misfitReason(ContentKind{KindWord::Format, "PDF"}),
              QStringLiteral("po rozszyfrowaniu nie wygląda na PDF"));
    EXPECT_EQ(messageText(Message(MessageId::NotRegular, {"f"}, 0, FileType::Fifo)),
              "„f” nie jest zwykłym plikiem, lecz potokiem (FIFO)");
}
