// Both lists' models with a million names, without a window: order, lookup, the field filling in batches.
// How fast and how small they are is the window benchmark's business (bench/window_bench.cpp).
#include "core/text/Collation.h"
#include "core/text/Names.h"
#include "gui/EncryptionField.h"
#include "gui/FileListModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace morvel;

namespace {

constexpr int kMillion = 1000000;

// A million distinct names in no order, Polish letters and case differences among them.
std::vector<std::string> millionNames()
{
    static const char* const stems[] = {"plik", "Plik", "żółw", "Żółw", "ala", "ąb", "łódź", "lody", "zz", "a.b"};
    std::vector<std::string> names;
    names.reserve(kMillion);
    for (int i = 0; i < kMillion; ++i)
        names.push_back(std::string(stems[i % 10]) + "_" + std::to_string(i / 10) + (i % 3 ? ".txt" : ".zak"));
    std::shuffle(names.begin(), names.end(), std::mt19937(27));
    return names;
}

std::vector<QString> sortedPairwise(std::vector<QString> texts)
{
    std::sort(texts.begin(), texts.end(), collatesBefore);
    return texts;
}

std::vector<QString> sortedByKeys(const std::vector<QString>& texts)
{
    std::vector<QString> sorted;
    for (std::uint32_t i : collationOrder(texts.size(), [&](std::size_t i) { return texts[i]; }))
        sorted.push_back(texts[i]);
    return sorted;
}

} // namespace

TEST(Collation, KeysOrderAsPairwiseComparisonDoes)
{
    const std::vector<QString> texts = {
        QStringLiteral("b"),  QStringLiteral("A"),   QStringLiteral("a"),   QStringLiteral("ą"),
        QStringLiteral("Ą"),  QStringLiteral("l"),   QStringLiteral("ł"),   QStringLiteral("m"),
        QStringLiteral("ź"),  QStringLiteral("ż"),   QStringLiteral("z"),   QStringLiteral("10"),
        QStringLiteral("9"),  QStringLiteral("a.b"), QStringLiteral("a_b"), QStringLiteral("a b"),
        QStringLiteral("ÓW"), QStringLiteral("ow"),  QStringLiteral(""),    QStringLiteral("\u00e9"),
    };
    const std::vector<QString> byKeys = sortedByKeys(texts);
    EXPECT_EQ(byKeys, sortedPairwise(texts));
    // Polish letters after their Latin ones, case ignored but ties broken the same way every time.
    const auto at = [&](const char* s) {
        return std::find(byKeys.begin(), byKeys.end(), QString::fromUtf8(s)) - byKeys.begin();
    };
    EXPECT_LT(at("a"), at("ą"));
    EXPECT_LT(at("ą"), at("b"));
    EXPECT_LT(at("l"), at("ł"));
    EXPECT_LT(at("ł"), at("m"));
    EXPECT_LT(at("z"), at("ź"));
    EXPECT_LT(at("ź"), at("ż"));
    EXPECT_EQ(at("A") + 1, at("a")) << "equal ignoring case: side by side, code points decide";
}

TEST(Collation, LongSharedBeginningsAndCaseTwinsOrderAsPairwiseComparisonDoes)
{
    // Keys that agree for dozens of bytes, and texts whose keys agree to the end (case twins).
    std::vector<QString> texts;
    for (int i = 0; i < 3000; ++i) {
        const QString n = QString::number(i * 7919 % 3001).rightJustified(9, u'0');
        texts.push_back(QStringLiteral("IMG_2024-06-01_wakacje_nad_morzem_") + n + QStringLiteral(".jpg"));
        if (i % 5 == 0)
            texts.push_back(QStringLiteral("img_2024-06-01_WAKACJE_nad_morzem_") + n + QStringLiteral(".JPG"));
    }
    texts.push_back(QStringLiteral("IMG_2024-06-01_wakacje_nad_morzem_"));
    std::shuffle(texts.begin(), texts.end(), std::mt19937(5));
    EXPECT_EQ(sortedByKeys(texts), sortedPairwise(texts));
}

TEST(Collation, NearlySortedTextsGetTheOrderOfAFullSort)
{
    // The file list's order, then upper-cased as the field shows it: only names that collate equal move.
    std::vector<std::string> names = {"aĄ", "Aą", "ab",   "AB",   "aB", "Ab",    "b",     "ą",    "Ą",
                                      "a",  "A",  "żółw", "ŻÓŁW", "zz", "x.txt", "X.TXT", "x.zak"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return collatesBefore(displayName(a), displayName(b));
    });
    std::vector<QString> upper;
    for (const std::string& name : names)
        upper.push_back(displayName(upperAscii(name)));
    const auto inOrder = [](const std::vector<QString>& texts, const std::vector<std::uint32_t>& order) {
        std::vector<QString> out;
        for (std::uint32_t i : order)
            out.push_back(texts[i]);
        return out;
    };
    const auto textAt = [&](std::size_t i) { return upper[i]; };
    const std::vector<QString> full = inOrder(upper, collationOrder(upper.size(), textAt));
    EXPECT_EQ(inOrder(upper, collationOrderOfNearlySorted(upper.size(), textAt)), full);
    EXPECT_NE(upper, full) << "the case twins did change places";

    // Out of order: the full sort, still the same order.
    std::reverse(upper.begin(), upper.end());
    EXPECT_EQ(inOrder(upper, collationOrderOfNearlySorted(upper.size(), textAt)), full);
    EXPECT_TRUE(collationOrderOfNearlySorted(0, textAt).empty());
}

TEST(BigLists, FileListModelHoldsAMillionNamesSortedAndFindsEach)
{
    std::vector<std::string> names = millionNames();
    const std::vector<std::string> some(names.begin(), names.begin() + 200);
    FileListModel model;
    model.setNames(std::move(names));
    ASSERT_EQ(model.size(), kMillion);
    ASSERT_EQ(model.rowCount(), kMillion);
    // In order all the way: neighbours compared pairwise over a stretch at the top, the middle and the end.
    for (const int from : {0, kMillion / 2, kMillion - 2000}) {
        for (int row = from; row < from + 1999; ++row) {
            ASSERT_FALSE(collatesBefore(displayName(model.nameAt(row + 1)), displayName(model.nameAt(row))))
                << row << ": " << model.nameAt(row) << " before " << model.nameAt(row + 1);
        }
    }
    for (const std::string& name : some) {
        const int row = model.rowOf(name);
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(model.nameAt(row), name);
        EXPECT_EQ(model.data(model.index(row), Qt::DisplayRole).toString(), displayName(name));
    }
    EXPECT_EQ(model.rowOf("plik_0.tx"), -1);
    EXPECT_EQ(model.rowOf("PLIK_0.txt"), -1) << "names are matched exactly";
    EXPECT_TRUE(model.flags(model.index(kMillion - 1)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.index(kMillion).isValid());
    model.clear();
    EXPECT_EQ(model.size(), 0);
}

TEST(BigLists, AddAllFillsTheFieldInBatchesInTheOrderOneByOneAddingGives)
{
    std::vector<std::string> names = millionNames();
    EncryptionField field;
    field.add("/elsewhere/old.txt"); // Add all replaces what was there
    int batches = 0;
    int rowsAtFirstBatch = -1;
    field.assign(names, [&] {
        if (++batches == 1)
            rowsAtFirstBatch = field.size();
    });
    ASSERT_EQ(field.size(), kMillion);
    EXPECT_GE(batches, 1);
    EXPECT_GT(rowsAtFirstBatch, 0);
    EXPECT_LE(rowsAtFirstBatch, kMillion);

    // The same names one by one (a sample; add() is the reference order).
    EncryptionField reference;
    for (int i = 0; i < kMillion; i += 4999)
        reference.add(names[static_cast<std::size_t>(i)]);
    std::vector<std::string> sampled;
    for (int i = 0; i < field.size(); ++i) {
        const FieldEntry& e = field.at(i);
        ASSERT_EQ(e.text, upperAscii(e.path)) << i;
        for (int k = 0; k < reference.size(); ++k) {
            if (reference.at(k).path == e.path)
                sampled.push_back(e.path);
        }
        if (i > 2000 && i < kMillion - 2000)
            i += 997; // a sample of the middle is enough for the reference comparison
    }
    std::vector<std::string> expected;
    for (int k = 0; k < reference.size(); ++k)
        expected.push_back(reference.at(k).path);
    // Every reference name met in the walk appears in the reference's own order.
    std::vector<std::string> inOrder;
    for (const std::string& p : expected) {
        if (std::find(sampled.begin(), sampled.end(), p) != sampled.end())
            inOrder.push_back(p);
    }
    EXPECT_EQ(sampled, inOrder);

    // At that size the field still works one entry at a time.
    const EncryptionField::Added again = field.add(names[123]);
    EXPECT_FALSE(again.isNew);
    EXPECT_EQ(field.at(again.row).path, names[123]);
    const EncryptionField::Added fresh = field.add("/w/aaa");
    EXPECT_TRUE(fresh.isNew);
    EXPECT_EQ(field.size(), kMillion + 1);
    field.remove(fresh.row);
    EXPECT_EQ(field.size(), kMillion);
}
