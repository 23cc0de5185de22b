// Names packed in one buffer, and the listing of a folder that fills them.
#include "core/fs/DirectoryListing.h"
#include "core/text/NameList.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

NameList packed(const std::vector<std::string>& names)
{
    NameList list;
    for (const std::string& name : names)
        list.push_back(name);
    return list;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(NameList, KeepsEachNameByteForByteAndDropsOnlyWhatItIsTold)
{
    // Empty names, a byte that is not UTF-8, a 0 inside: every one comes back as it went in.
    const std::vector<std::string> names = {"", "a", std::string("x\0y", 3), "\xb9\xea", "", "longer name.txt", "b"};
    NameList list = packed(names);
    ASSERT_EQ(list.size(), names.size());
    EXPECT_EQ(list.toStrings(), names);

    NameList reversed = list.permuted({6, 5, 4, 3, 2, 1, 0});
    EXPECT_EQ(reversed.toStrings(), std::vector<std::string>(names.rbegin(), names.rend()));

    list.eraseIf([](std::string_view n) { return n.empty() || n == "a"; });
    EXPECT_EQ(list.toStrings(), (std::vector<std::string>{std::string("x\0y", 3), "\xb9\xea", "longer name.txt", "b"}));
    list.push_back("after");
    EXPECT_EQ(list[4], "after") << "a list that lost names still takes new ones at its end";
    list.eraseIf([](std::string_view) { return true; });
    EXPECT_TRUE(list.empty());
    list.push_back("again");
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list, NameList());
}

TEST(DirectoryListing, ListsEveryKindOfFileButNoFolderNorALinkToOne)
{
    TempDir dir;
    writeFile(dir / "plain", "x");
    writeFile(dir / ".hidden", "");
    writeFile(dir / "Plain", "");
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "folder.zak").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("plain", (dir / "to-file").c_str()), 0);
    ASSERT_EQ(::symlink("folder", (dir / "to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    const std::vector<std::string> expected = {".hidden", "Plain", "dangling", "fifo", "plain", "to-file"};
    EXPECT_EQ(sorted(listFileNames(dir.path()).toStrings()), expected);
    EXPECT_EQ(sorted(listFiles(dir.path())), expected);
    EXPECT_NE(ioCodeOf([&] { listFileNames(dir / "missing"); }), 0);
}
