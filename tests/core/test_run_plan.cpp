// Planning a run: what it refuses before any file is touched.
#include "core/run/Counterpart.h"
#include "core/run/RunPlan.h"
#include "core/text/Error.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

std::string refusalOf(const RunPlan& plan)
{
    return errorText(plan.refusal);
}

class Planning : public ::testing::Test {
protected:
    // "encrypt" changes nothing but the hard link rule; source and destination names are given by
    // the items either way.
    RunPlan plan(const std::vector<RunItem>& items, bool replace = true, bool encrypt = true)
    {
        PlanOptions o;
        o.replaceExisting = replace;
        o.refuseHardLinks = encrypt;
        return planRun(items, o);
    }
    RunItem item(const std::string& source, const std::string& dest) { return {dir / source, dir / dest, {}}; }
    TempDir dir;
};

} // namespace

TEST_F(Planning, APlanKnowsEveryFileAndWhatItReplaces)
{
    writeFile(dir / "a", "aaaa");
    writeFile(dir / "b", "bb");
    writeFile(dir / "b.zak", "old");
    const RunPlan p = plan({item("a", "a.zak"), item("b", "b.zak")});
    ASSERT_FALSE(p.refused()) << refusalOf(p);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FALSE(p.file(0).replaces);
    ASSERT_TRUE(p.file(1).replaces);
    struct stat st;
    ::stat((dir / "b.zak").c_str(), &st);
    // The plan remembers which file it may replace, not just the name, so that a run can notice a
    // different file there later.
    EXPECT_EQ(p.file(1).replaces->inode, st.st_ino);
    // Only sources count: 4 bytes of "a" and 2 of "b", without the 3 of the "b.zak" to be
    // replaced.
    EXPECT_EQ(p.totalBytes(), 6u);
}

// Each case pairs two items that would be fine alone. The refusal falls on the second, the one
// that meets an earlier item, whichever of the two has the clashing destination.
TEST_F(Planning, ItemsThatWouldReadOrWriteEachOthersFilesAreRefused)
{
    writeFile(dir / "a", "a");
    writeFile(dir / "a.zak", "older");
    writeFile(dir / "b", "b");
    ::mkdir((dir / "sub").c_str(), 0755);
    writeFile(dir / "sub/c", "c");
    // The folder "sub" has to exist for "sub/../x" to lead anywhere; such spellings show that
    // files are compared by where they are, not by the text of the path. In the "later source"
    // cases the first item would overwrite a file before the second reads it, so the second would
    // be made from the first one's result.
    const struct {
        const char* name;
        std::vector<RunItem> items;
        const char* why;
        std::size_t refused;
    } cases[] = {
        {"one destination twice", {item("a", "x"), item("b", "x")}, "dają ten sam plik docelowy", 1},
        {"one destination twice, spelled two ways",
         {item("a", "x"), item("b", "sub/../x")},
         "dają ten sam plik docelowy",
         1},
        {"the same file twice", {item("a", "x"), item("sub/../a", "y")}, "to ten sam plik", 1},
        {"a destination that is a later source", {item("b", "a"), item("a", "y")}, "drugi powstałby", 1},
        {"a destination that is an earlier source",
         {item("a", "y"), item("b", "a")},
         "plikiem źródłowym pierwszego",
         1},
        {"a source that an earlier item replaces", {item("a", "a.zak"), item("a.zak", "z")}, "drugi powstałby", 1},
    };
    for (const auto& c : cases) {
        const RunPlan p = plan(c.items);
        EXPECT_TRUE(p.refused()) << c.name;
        EXPECT_EQ(p.refusal.value().index, c.refused) << c.name;
        EXPECT_NE(refusalOf(p).find(c.why), std::string::npos) << c.name << ": " << refusalOf(p);
        // A refused plan holds no files, not even the items before the refused one, so nothing can
        // be run from it by mistake.
        EXPECT_EQ(p.size(), 0u) << c.name;
    }
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "a.zak", "b", "sub"})) << "nothing was touched";
}

TEST_F(Planning, OnlyRegularFilesAreSources)
{
    writeFile(dir / "plain", "p");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The target is a regular file, so this link is refused for being a link and not for what it
    // leads to.
    ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
    ::mkdir((dir / "folder").c_str(), 0755);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "sock";
    // Strictly less leaves room for the closing zero, which the zeroed address already holds after
    // the copied path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"fifo", "nie jest zwykłym plikiem, lecz potokiem (FIFO)"},
        {"link", "jest dowiązaniem symbolicznym do „plain”"},
        {"folder", "lecz katalogiem"},
        {"sock", "lecz gniazdem"},
        {"missing", "File not found"},
    };
    for (const auto& c : cases) {
        // Item 0 is a good one, so index 1 shows that the refusal points at the offending item and
        // not just at the start of the list.
        const RunPlan p = plan({item("plain", "plain.zak"), item(c.name, std::string(c.name) + ".zak")});
        EXPECT_EQ(p.refusal.value().index, 1u) << c.name;
        EXPECT_NE(refusalOf(p).find(c.why), std::string::npos) << refusalOf(p);
    }
    ::close(sock);
}

TEST_F(Planning, HardLinksAreRefusedForEncryptionOnly)
{
    writeFile(dir / "a", "a");
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "b").c_str()), 0);
    // The file has two links in all; the message counts the other ones, hence 1.
    EXPECT_EQ(refusalOf(plan({item("a", "a.zak")})),
              "„" + dir / "a" + "” ma jeszcze 1 inne dowiązanie twarde; pod nim jego treść zostałaby niezaszyfrowana");
    EXPECT_FALSE(plan({item("a", "x")}, true, false).refused());
}

TEST_F(Planning, DestinationsThatMayNotBeReplaced)
{
    writeFile(dir / "src", "s");
    writeFile(dir / "ro", "r");
    makeReadOnly(dir / "ro");
    writeFile(dir / "exists", "e");
    ::mkdir((dir / "folder").c_str(), 0755);
    ASSERT_EQ(::symlink("exists", (dir / "link").c_str()), 0);
    // A second name for the source itself: replacing it would hit the very file being read,
    // although the two paths differ.
    ASSERT_EQ(::link((dir / "src").c_str(), (dir / "same").c_str()), 0);
    const struct {
        const char* dest;
        bool replace;
        int code;
        const char* why;
    } cases[] = {
        {"ro", true, 5, "File access denied"},         {"folder", true, 5, "nie jest zwykłym plikiem"},
        {"link", true, 5, "nie jest zwykłym plikiem"}, {"same", true, 5, "jest plikiem źródłowym"},
        {"exists", false, 183, "już istnieje"},        {"nodir/x", true, 3, "Invalid filename"},
    };
    for (const auto& c : cases) {
        // Hard links are allowed here because "same" gives "src" a second link; otherwise the
        // source would be refused before its destination is judged.
        const RunPlan p = plan({item("src", c.dest)}, c.replace, false);
        ASSERT_TRUE(p.refused()) << c.dest;
        EXPECT_EQ(codeNumber(p.refusal->code), c.code) << c.dest;
        EXPECT_NE(refusalOf(p).find(c.why), std::string::npos) << refusalOf(p);
    }
}

// A list spells every path back exactly as given; a counterpart named by the rule is the
// source's name with ".zak" appended or dropped, in the source's folder.
TEST(RunListNames, PathsComeBackAsGivenAndCounterpartsFollowTheRule)
{
    // The suffix is appended even where one is already there, and dropped whatever its case, as
    // "/b.ZAK" shows. Where no counterpart can be named, the list gives an empty dest and no
    // refusal of its own.
    const struct {
        const char* source;
        CounterpartRule rule;
        const char* dest;
    } cases[] = {
        {"a", CounterpartRule::AppendSuffix, "a.zak"},
        {"/a", CounterpartRule::AppendSuffix, "/a.zak"},
        {"d//sub/./A", CounterpartRule::AppendSuffix, "d//sub/./A.zak"},
        {"./x.ZAK", CounterpartRule::AppendSuffix, "./x.ZAK.zak"},
        {"d/a.zak", CounterpartRule::DropSuffix, "d/a"},
        {"/b.ZAK", CounterpartRule::DropSuffix, "/b"},
        {"d/.zak", CounterpartRule::DropSuffix, ""}, // nothing before the suffix: no counterpart
        {"-", CounterpartRule::DropSuffix, ""},
    };
    RunList list(CounterpartRule::AppendSuffix);
    RunList dropping(CounterpartRule::DropSuffix);
    for (const auto& c : cases)
        (c.rule == CounterpartRule::AppendSuffix ? list : dropping).add(c.source);
    // Each list numbers its own items from 0, so the two need separate counters: "d/a.zak", fifth
    // in the table, is item 0 of the dropping list.
    std::size_t appended = 0;
    std::size_t dropped = 0;
    for (const auto& c : cases) {
        const bool append = c.rule == CounterpartRule::AppendSuffix;
        const RunItem item = append ? list.item(appended++) : dropping.item(dropped++);
        EXPECT_EQ(item.source, c.source);
        EXPECT_EQ(item.dest, c.dest) << c.source;
        EXPECT_FALSE(item.refusal);
    }
    // Given counterparts may lie in another folder; a refusal stays with its item.
    const RunList given({{"d/a", "e/b", {}}, {"c", "", MessageId::NoNameBeforeSuffix}, {"d/e", "d/f", {}}});
    EXPECT_EQ(given.item(0).dest, "e/b");
    EXPECT_EQ(given.item(1).refusal, MessageId::NoNameBeforeSuffix);
    EXPECT_FALSE(given.item(2).refusal);
    EXPECT_EQ(given.sourceFolder(0), given.sourceFolder(2));
    // Folders are stored once and shared: "d/" serves both sources and the dest "d/f", and the
    // empty dest of the refused item counts as the folder "".
    EXPECT_EQ(given.folderCount(), 3u); // "d/", "e/" and ""
}

// Counterparts named by the rule meet sources named by the user, also where a folder is spelled
// two ways; names that differ in case are two files.
TEST_F(Planning, CounterpartsNamedByTheRuleClashWithTheFilesTheyWouldReplace)
{
    ::mkdir((dir / "d").c_str(), 0755);
    for (const char* name : {"d/a", "d/a.zak", "d/A.zak", "d/x.zak", "d/x.zak.zak"})
        writeFile(dir / name, name);
    // In the second case "d/A.zak" becomes "d/A.zak.zak" and "d/a" becomes "d/a.zak", so nothing
    // meets. In the last, "d/x.zak.zak" would become "d/x.zak", which item 0 reads as its source.
    const struct {
        const char* name;
        CounterpartRule rule;
        std::vector<std::string> sources;
        const char* why; // nullptr: planned
    } cases[] = {
        {"encrypt, then its counterpart", CounterpartRule::AppendSuffix, {"d/a", "d/./a.zak"}, "drugi powstałby"},
        {"encrypt, names differing in case", CounterpartRule::AppendSuffix, {"d/A.zak", "d/a"}, nullptr},
        {"decrypt, then its counterpart",
         CounterpartRule::DropSuffix,
         {"d/x.zak.zak", "d/../d/x.zak"},
         "drugi powstałby"},
        {"decrypt, a counterpart that is an earlier source",
         CounterpartRule::DropSuffix,
         {"d/x.zak", "./d/x.zak.zak"},
         "plik docelowy drugiego jest plikiem źródłowym pierwszego"},
    };
    for (const auto& c : cases) {
        RunList items(c.rule);
        for (const std::string& s : c.sources)
            items.add(dir / s);
        // The defaults must allow replacing: the planned case has "d/a.zak" on disk already.
        PlanOptions o;
        const RunPlan p = planRun(std::move(items), o);
        if (!c.why) {
            EXPECT_FALSE(p.refused()) << c.name << ": " << refusalOf(p);
            continue;
        }
        ASSERT_TRUE(p.refused()) << c.name;
        EXPECT_EQ(p.refusal->index, 1u) << c.name;
        EXPECT_NE(refusalOf(p).find(c.why), std::string::npos) << c.name << ": " << refusalOf(p);
    }
}

// In a run over many folders the first item that meets an earlier one is refused, naming the
// first item it meets, unless an item before it is refused on its own.
TEST_F(Planning, TheFirstClashInALongRunIsTheOneRefused)
{
    std::vector<RunItem> items;
    for (int f = 0; f < 4; ++f) {
        const std::string folder = "f" + std::to_string(f);
        ::mkdir((dir / folder).c_str(), 0755);
        for (int i = 0; i < 30; ++i) {
            const std::string name = folder + "/n" + std::to_string(i);
            writeFile(dir / name, name);
            // Item number is 30 times the folder plus the file: item 50 is "f1/n20", item 91 is
            // "f3/n1".
            items.push_back(item(name, name + ".zak"));
        }
    }
    std::vector<RunItem> clashing = items;
    clashing[50].dest = dir / "f0/n7.zak";       // item 7's counterpart
    clashing[95].dest = dir / "f0/../f0/n7.zak"; // the same, later
    clashing[80].dest = dir / "f3/n1";           // item 91's source, a later one
    const RunPlan p = plan(clashing);
    ASSERT_TRUE(p.refused());
    // Items 50, 91 and 95 each meet an earlier one; 50 comes first. Item 80 is not a clash itself,
    // since the source it would overwrite comes later.
    EXPECT_EQ(p.refusal->index, 50u);
    EXPECT_EQ(refusalOf(p), "Wpisy „" + dir / "f0/n7" + "” i „" + dir / "f1/n20" + "” dają ten sam plik docelowy „" +
                                dir / "f0/n7.zak" + "”");

    // With item 50 restored, two clashes remain, at 91 and at 95 (still the counterpart of item
    // 7), and the lower index must win.
    clashing[50] = items[50];
    EXPECT_EQ(plan(clashing).refusal.value().index, 91u); // it would be made from item 80
    EXPECT_NE(refusalOf(plan(clashing)).find("drugi powstałby"), std::string::npos);
    clashing[70].source = dir / "f2/missing"; // refused on its own, before the clash
    EXPECT_EQ(plan(clashing).refusal.value().index, 70u);
    EXPECT_EQ(codeNumber(plan(clashing).refusal->code), 2);

    const RunPlan whole = plan(items);
    ASSERT_FALSE(whole.refused()) << refusalOf(whole);
    ASSERT_EQ(whole.size(), items.size());
    // Steps of 17 reach items 0 to 119, two in each folder and the last one among them.
    for (std::size_t i = 0; i < items.size(); i += 17) {
        EXPECT_EQ(whole.file(i).source, items[i].source);
        EXPECT_EQ(whole.file(i).dest, items[i].dest);
    }
}

// In place only the source's folder counts: a bare name is known by the folder it is in, never
// by the folder of another item.
TEST_F(Planning, InPlaceItemsAreKnownByTheirOwnFolders)
{
    // The same bare name in two folders, so only the folder can tell the files apart.
    for (const char* folder : {"x", "y"}) {
        ASSERT_EQ(::mkdir((dir / folder).c_str(), 0755), 0);
        writeFile(dir / folder + "/a.zak", folder);
    }
    PlanOptions inPlace;
    inPlace.inPlace = true;
    char cwd[PATH_MAX];
    // The working directory belongs to the whole process, so it is saved here and put back for the
    // tests that follow.
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir((dir / "y").c_str()), 0);
    // From inside "y" the bare "a.zak" is "y/a.zak": a different file from "x/a.zak" in the first
    // plan, the same as item 0 in the second.
    const RunPlan two = planRun({{dir / "x/a.zak", {}, {}}, {"a.zak", {}, {}}}, inPlace);
    const RunPlan one = planRun({{dir / "y/a.zak", {}, {}}, {"a.zak", {}, {}}}, inPlace);
    // Go back before any check of the plans, since a failed ASSERT would leave the test while
    // still inside a folder about to be removed.
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_FALSE(two.refused()) << refusalOf(two);
    ASSERT_TRUE(one.refused());
    EXPECT_EQ(one.refusal->index, 1u);
    EXPECT_NE(refusalOf(one).find("to ten sam plik"), std::string::npos) << refusalOf(one);
}
