#include "core/cipher/Key.h"
#include "core/run/PasswordScreen.h"
#include "core/run/ScreenBatches.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace morvel;
using namespace morvel::test;

namespace {

std::string fixture(const std::string& name)
{
    return readFile(std::string(MORVEL_PASSWORD_FIXTURES) + "/" + name);
}

// A planned decryption of `plain` encrypted with `password`, in `dir`.
RunItem encryptedItem(const TempDir& dir, const std::string& name, const std::string& plain,
                      const std::string& password)
{
    writeFile(dir / (name + ".zak"), xored(plain, password));
    return {dir / (name + ".zak"), dir / name, {}};
}

TEST(PasswordScreen, NamesTheMisfitsOnlyAndChangesNothing)
{
    TempDir dir;
    const std::vector<RunItem> items = {
        encryptedItem(dir, "dokument.pdf", fixture("dokument.pdf"), "Pies"),
        encryptedItem(dir, "obraz.png", fixture("obraz.png"), "Kot1"), // another password
        encryptedItem(dir, "notatki.txt", fixture("polski-utf8.txt"), "Pies"),
        encryptedItem(dir, "dane.xyzzy", randomBytes(5000), "Kot1"), // a kind nobody can judge
    };
    const std::vector<std::string> before = listDir(dir.path());
    const std::vector<PasswordMisfit> misfits = screenPasswords(items, Key("Pies"));
    ASSERT_EQ(misfits.size(), 1u);
    EXPECT_EQ(misfits[0].index, 1u);
    EXPECT_EQ(misfits[0].source, items[1].source);
    EXPECT_EQ(misfits[0].kind.format, "PNG");
    EXPECT_EQ(listDir(dir.path()), before);
    EXPECT_EQ(readFile(items[0].source), xored(fixture("dokument.pdf"), "Pies"));

    // The slips a user makes: Caps Lock, the prefilled password, one character off.
    for (const char* wrong : {"pIES", "uzo", "Pids"})
        EXPECT_EQ(screenPasswords(items, Key(wrong)).size(), 3u) << wrong;
}

TEST(PasswordScreen, PassesOverWhatThePlanReports)
{
    TempDir dir;
    std::vector<RunItem> items = {
        {dir / "brak.pdf.zak", dir / "brak.pdf", {}}, // missing: the plan refuses it
        encryptedItem(dir, "dokument.pdf", fixture("dokument.pdf"), "Pies"),
    };
    items[1].refusal = MessageId::NoNameBeforeSuffix;
    EXPECT_TRUE(screenPasswords(items, Key("zły")).empty());
}

// The one pass over a long run judges batches on two threads: the misfits must still come in item
// order with their own positions, whichever thread judged them, and a cancel gives no answer.
TEST(PasswordScreen, InBatchesTheMisfitsKeepTheirPositions)
{
    TempDir dir;
    const std::string letter = fixture("polski-utf8.txt");
    std::vector<RunItem> items;
    const std::vector<std::size_t> others = {0, 63, 64, 65, 127, 200, 299};
    for (std::size_t i = 0; i < 300; ++i) {
        const bool other = std::find(others.begin(), others.end(), i) != others.end();
        items.push_back(
            encryptedItem(dir, "list" + std::to_string(1000 + i) + ".txt", letter, other ? "Kot1" : "Pies"));
    }
    ScreenProgress progress;
    const std::optional<std::vector<PasswordMisfit>> misfits = screenInBatches(items, Key("Pies"), &progress);
    ASSERT_TRUE(misfits);
    std::vector<std::size_t> found;
    for (const PasswordMisfit& misfit : *misfits) {
        found.push_back(misfit.index);
        EXPECT_EQ(misfit.source, items[misfit.index].source);
    }
    EXPECT_EQ(found, others);
    EXPECT_EQ(progress.judged.load(), items.size());

    ScreenProgress cancelled;
    cancelled.cancel = true;
    EXPECT_FALSE(screenInBatches(items, Key("Pies"), &cancelled));
}

// Judged ahead of a run that asks about each item in turn: the same misfits as the one pass, an
// item asked for before its batch is judged waits for it, and a cancel lets a waiting run go on.
TEST(PasswordScreen, AheadOfTheRunEachItemIsJudgedBeforeItIsAnswered)
{
    TempDir dir;
    const std::string letter = fixture("polski-utf8.txt");
    RunList items;
    const std::vector<std::size_t> others = {0, 63, 64, 65, 127, 200, 299};
    for (std::size_t i = 0; i < 300; ++i) {
        const bool other = std::find(others.begin(), others.end(), i) != others.end();
        const RunItem item =
            encryptedItem(dir, "list" + std::to_string(1000 + i) + ".txt", letter, other ? "Kot1" : "Pies");
        items.add(item.source, item.dest);
    }
    const Key key("Pies");
    {
        ScreenAhead screen(items, key);
        std::vector<std::size_t> passedOver;
        for (std::size_t i = items.size(); i-- > 0;) // the last first: it waits for every batch
            if (!screen.fits(i))
                passedOver.push_back(i);
        std::reverse(passedOver.begin(), passedOver.end());
        EXPECT_EQ(passedOver, others);
        std::vector<std::size_t> found;
        for (const PasswordMisfit& misfit : screen.finish())
            found.push_back(misfit.index);
        EXPECT_EQ(found, others);
    }
    {
        ScreenAhead screen(items, key);
        screen.cancel();
        // A cancelled screen holds nothing up: whatever it had judged, it answers at once.
        for (std::size_t i = items.size(); i-- > 0;)
            screen.fits(i);
        const std::vector<PasswordMisfit> found = screen.finish();
        EXPECT_TRUE(std::equal(found.begin(), found.end(), others.begin(), [](const PasswordMisfit& m, std::size_t i) {
            return m.index == i;
        })) << "the misfits found so far, in order";
    }
}

TEST(PasswordScreen, NotEncryptedByNameInAnyCase)
{
    const std::vector<RunItem> items = {
        {"/d/A.TXT.ZAK", "/d/A.TXT", {}}, {"/d/bbb.txt", "/d/b", {}}, {"/d/c.Zak", "/d/c", {}},
        {"/d.zak/plik", "/d.zak/", {}},   {"x.zakx", "x.", {}},       {"y.zak", "y", {}},
    };
    EXPECT_EQ(notEncrypted(items), (std::vector<std::size_t>{1, 3, 4}));
}

} // namespace
