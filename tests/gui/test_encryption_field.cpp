// The encryption field's rules, without a window: order, duplicates, the cipher-button rule.
#include "gui/EncryptionField.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace morvel;

namespace {

// Collects the shown texts in row order, so one comparison covers both the upper-casing and the
// sorting.
std::vector<std::string> texts(const EncryptionField& field)
{
    std::vector<std::string> out;
    for (int i = 0; i < field.size(); ++i)
        out.push_back(field.at(i).text);
    return out;
}

} // namespace

TEST(EncryptionField, EntriesAreUpperCasedSortedAndNeverTwice)
{
    EncryptionField field;
    EXPECT_TRUE(field.add("/w/zeta").isNew);
    // Only ASCII letters are upper-cased, so ą stays small. It still sorts before B, although by
    // bytes (C4 85 against 42) it would come last.
    EXPECT_TRUE(field.add("/w/ąb").isNew);
    EXPECT_TRUE(field.add("/w/b").isNew);
    // Adding a path again changes nothing but reports the row where it already stands: 2, after ąb
    // and b.
    const EncryptionField::Added again = field.add("/w/zeta");
    EXPECT_FALSE(again.isNew);
    EXPECT_EQ(again.row, 2);
    // Duplicates are judged by the original path, not by the shown text, so two rows may both read
    // /W/ZETA.
    EXPECT_TRUE(field.add("/W/ZETA").isNew) << "another spelling is another file";
    EXPECT_EQ(texts(field), (std::vector<std::string>{"/W/ąB", "/W/B", "/W/ZETA", "/W/ZETA"}));
    EXPECT_EQ(field.at(0).path, "/w/ąb") << "the entry keeps the path it was made from";
    EXPECT_EQ(field.index(0).data().toString(), QStringLiteral("/W/ąB"));
}

// Only real changes are signalled: the repeated "a" and the row that does not exist stay silent,
// which leaves two insertions and one removal. clear() is announced as a reset and not as a
// removal of rows.
TEST(EncryptionField, TheViewHearsOfEveryChange)
{
    EncryptionField field;
    QSignalSpy inserted(&field, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&field, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&field, &QAbstractItemModel::modelReset);
    field.add("a");
    field.add("a"); // already there
    field.add("b");
    field.remove(0);
    field.remove(5); // no such row
    field.clear();
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(field.empty());
}

TEST(EncryptionField, TheFirstEntrysExtensionChoosesTheRun)
{
    // The first name after sorting decides, and case does not matter. The extension must be
    // exactly .zak: neither .zakx nor .za counts.
    const struct {
        std::vector<const char*> names;
        Direction direction;
    } cases[] = {
        {{"a.txt.zak", "b.txt"}, Direction::Decrypt},
        {{"a.txt", "b.txt.zak"}, Direction::Encrypt},
        {{"a.zakx"}, Direction::Encrypt},
        {{"a.za"}, Direction::Encrypt},
        {{"a.ZAK"}, Direction::Decrypt},
        {{"noext"}, Direction::Encrypt},
        {{"/d/x.zak/plain"}, Direction::Encrypt}, // the dot is the folder's
        {{"c:.zak"}, Direction::Decrypt},
    };
    for (const auto& c : cases) {
        EncryptionField field;
        for (const char* name : c.names)
            field.add(name);
        EXPECT_EQ(field.firstEntryDirection(), c.direction) << c.names[0];
    }
    // A colon ends a path part just as a slash does. In "A.B:C" the dot lies before the colon and
    // gives no extension, while in "c:.zak" it lies after it and does.
    EXPECT_EQ(extensionOf("A.B:C"), "");
    EXPECT_EQ(extensionOf("A.TXT"), ".TXT");
}

TEST(EncryptionField, APlanNamesEachCounterpart)
{
    EncryptionField field;
    // Added in reverse on purpose: the plan has to follow the field's sorted order, so a.zak comes
    // out first.
    field.add("b.zak");
    field.add("a.zak");
    const std::vector<RunItem> items = field.plan(Direction::Decrypt);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].source, "a.zak") << "the file it was made from";
    // The entry A.ZAK without its last four characters gives A, while the source keeps the
    // spelling it was added with.
    EXPECT_EQ(items[0].dest, "A") << "named after the entry";
    EXPECT_EQ(items[1].dest, "B");
}
