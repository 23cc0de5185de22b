// A run works in the folders it planned, whatever other programs do to the paths meanwhile: a
// folder swapped for a link or renamed never leads it elsewhere; what a killed run left is
// removed only where its data is found elsewhere.
#include "core/fs/DirectoryListing.h"
#include "core/fs/FileFaults.h"
#include "core/fs/Folder.h"
#include "core/fs/TempFile.h"
#include "core/fs/TreeWalk.h"
#include "core/run/Run.h"
#include "gui/CoreTexts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// What another program does to the folder "tree/sub" while a run works in it.
enum class Swap { ForLink, Rename };

struct StepCase {
    const char* name;
    std::optional<faults::Step> step; // none: right after the run was planned
    Swap swap;
};

class AnchoredTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::mkdir((dir / "tree").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir / "tree/sub").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((dir / "outside").c_str(), 0755), 0);
        writeFile(dir / "tree/sub/passwd", "the tree's own file");
        writeFile(dir / "outside/passwd", "a file outside the tree");
    }
    void TearDown() override { faults::clear(); }

    void swap(Swap how) const
    {
        ASSERT_EQ(::rename((dir / "tree/sub").c_str(), (dir / "tree/moved").c_str()), 0);
        if (how == Swap::ForLink) {
            ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "tree/sub").c_str()), 0);
        }
    }

    // Nothing outside the tree was touched, and the tree's file is whole, plain or encrypted.
    void expectOnlyTheTreeTouched() const
    {
        EXPECT_EQ(listDir(dir / "outside"), (std::vector<std::string>{"passwd"}));
        EXPECT_EQ(readFile(dir / "outside/passwd"), "a file outside the tree");
        const std::vector<std::string> left = listDir(dir / "tree/moved");
        ASSERT_EQ(left.size(), 1u) << "no temporary is left, and not both files";
        if (left[0] == "passwd")
            EXPECT_EQ(readFile(dir / "tree/moved/passwd"), "the tree's own file");
        else
            EXPECT_EQ(readFile(dir / "tree/moved/passwd.zak"), xored("the tree's own file", "pw"));
    }

    TempDir dir;
};

class AnchoredRun : public AnchoredTree, public ::testing::WithParamInterface<StepCase> {};
class AnchoredWalk : public AnchoredTree, public ::testing::WithParamInterface<Swap> {};

const StepCase kSteps[] = {
    {"AfterPlanningForLink", std::nullopt, Swap::ForLink},
    {"AfterPlanningRenamed", std::nullopt, Swap::Rename},
    {"OpenSource", faults::Step::OpenSource, Swap::ForLink},
    {"CreateTemporary", faults::Step::CreateTemporary, Swap::ForLink},
    {"PutInPlace", faults::Step::PutInPlace, Swap::ForLink},
    {"DeleteSource", faults::Step::DeleteSource, Swap::ForLink},
    {"DeleteSourceRenamed", faults::Step::DeleteSource, Swap::Rename},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Steps, AnchoredRun, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Swaps, AnchoredWalk, ::testing::Values(Swap::ForLink, Swap::Rename), [](const auto& info) {
    return std::string(info.param == Swap::ForLink ? "ForLink" : "Renamed");
});

TEST_P(AnchoredRun, AFolderSwappedAtAnyStepNeverLeadsTheRunElsewhere)
{
    const StepCase c = GetParam();
    RunList items(CounterpartRule::AppendSuffix);
    items.add(dir / "tree/sub/passwd");
    const RunPlan plan = planRun(std::move(items), PlanOptions{});
    ASSERT_FALSE(plan.refused());
    if (c.step)
        faults::beforeStep(*c.step, [&] { swap(c.swap); });
    else
        swap(c.swap);
    const RunResult r = runTransforms(plan, Key("pw"), RunOptions{});
    expectOnlyTheTreeTouched();
    if (!c.step) {
        // Opened again by its path, the folder is not the one planned: refused, and said so.
        ASSERT_TRUE(r.failure);
        EXPECT_NE(errorText(r.failure).find("Folder „" + dir / "tree/sub/" + "” zmienił się w czasie przebiegu"),
                  std::string::npos)
            << errorText(r.failure);
        EXPECT_EQ(r.done, 0u);
    } else {
        // Held open, the folder is where every step happens, wherever its name went.
        EXPECT_FALSE(r.failure) << errorText(r.failure);
        EXPECT_EQ(listDir(dir / "tree/moved"), (std::vector<std::string>{"passwd.zak"}));
    }
}

// The walk hands the plan the identity of each folder it held: a folder swapped for a link
// between the walk and the plan refuses the run before anything changes.
TEST_P(AnchoredWalk, AFolderSwappedAfterTheWalkRefusesThePlan)
{
    RunList items(CounterpartRule::AppendSuffix);
    std::vector<PassedOver> passedOver;
    collectRegularFiles(
        dir / "tree", [](std::string_view) { return true; },
        [&](const std::string& path, const FilePlace& folder) {
            items.add(path);
            items.setWalkedFolder(items.sourceFolder(items.size() - 1), folder);
        },
        passedOver);
    ASSERT_EQ(items.size(), 1u);
    swap(GetParam());
    const RunPlan plan = planRun(std::move(items), PlanOptions{});
    ASSERT_TRUE(plan.refused());
    EXPECT_NE(errorText(plan.refusal).find("zmienił się w czasie przebiegu"), std::string::npos)
        << errorText(plan.refusal);
    expectOnlyTheTreeTouched();
}

// The walk opens each subfolder from the folder it holds, never through a link.
TEST(TreeWalk, AFolderThatIsALinkIsPassedOverWherever)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "outside").c_str(), 0755), 0);
    writeFile(dir / "outside/secret", "x");
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "tree/link").c_str()), 0);
    std::vector<std::string> found;
    std::vector<PassedOver> passedOver;
    collectRegularFiles(
        dir / "tree", [](std::string_view) { return true; },
        [&](const std::string& path, const FilePlace&) { found.push_back(path); }, passedOver);
    EXPECT_TRUE(found.empty());
    ASSERT_EQ(passedOver.size(), 1u);
    EXPECT_EQ(passedOver[0].path, dir / "tree/link");
}

namespace {

struct Leftover {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // name, contents before the clean-up
    std::vector<std::pair<std::string, std::string>> after; // what the folder holds after it
    bool keptAndTold = false;
};

const Leftover kLeftovers[] = {
    // A rewrite in place killed inside the swap of names on a file system without an exchange:
    // the old file stepped aside, the new one not yet named. The name comes back.
    {"WholeVersionWhoseNameIsFree",
     {{".r.zak.morvel-tmp.Rab123", "old password"}, {".r.zak.morvel-tmp.Rcd456", "new password"}},
     {{"r.zak", "?"}}},
    // The name holds the file: the temporary is a copy, old or new.
    {"WholeVersionWhoseNameIsTaken",
     {{"r.zak", "new password"}, {".r.zak.morvel-tmp.Rab123", "old"}},
     {{"r.zak", "new password"}}},
    // A counterpart being made while its source is there: the source holds the data.
    {"CounterpartWhoseSourceIsThere", {{"a", "plain"}, {".a.zak.morvel-tmp.ab1234", "half"}}, {{"a", "plain"}}},
    {"DecryptedCounterpartWhoseSourceIsThere",
     {{"B.ZAK", "enc"}, {".B.morvel-tmp.ab1234", "half"}},
     {{"B.ZAK", "enc"}}},
    // Neither its name nor its source: it may be all there is of it. Kept, and told.
    {"CounterpartWithNothingElse",
     {{".c.zak.morvel-tmp.ab1234", "only"}},
     {{".c.zak.morvel-tmp.ab1234", "only"}},
     true},
};

class Leftovers : public ::testing::TestWithParam<Leftover> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, Leftovers, ::testing::ValuesIn(kLeftovers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Leftovers, ATemporaryIsRemovedOnlyWhereItsDataIsFoundElsewhere)
{
    const Leftover& c = GetParam();
    TempDir dir;
    for (const auto& [name, contents] : c.files)
        writeFile(dir / name, contents);
    const std::vector<std::string> kept = removeAbandonedTemporaries(*Folder::open(dir.path())).kept;
    std::vector<std::string> names;
    for (const auto& [name, contents] : c.after)
        names.push_back(name);
    EXPECT_EQ(listDir(dir.path()), names);
    for (const auto& [name, contents] : c.after) {
        if (contents == "?") // either whole version will do
            EXPECT_TRUE(readFile(dir / name) == "old password" || readFile(dir / name) == "new password");
        else
            EXPECT_EQ(readFile(dir / name), contents) << name;
    }
    EXPECT_EQ(kept.size(), c.keptAndTold ? 1u : 0u);
}

// Whatever comes to a folder cleans up what killed runs left there: the window listing it, and a
// run that plans a file in it even when the plan is refused. A decryption with --force killed
// after its sources went leaves the replaced destinations under temporaries' names, and nothing
// else would ever come back for them.
TEST(LeftoversCleanedUp, WhoeverComesToTheFolderRemovesWhatIsProvablyRedundant)
{
    const struct {
        const char* name;
        std::function<void(const std::string& dir)> comes;
    } visitors[] = {
        {"the window's listing",
         [](const std::string& dir) {
             const std::vector<std::string> listed = listFileNamesCleaned(dir).toStrings();
             EXPECT_EQ(std::count(listed.begin(), listed.end(), ".r.txt.morvel-tmp.Rab123"), 0) << "not listed";
         }},
        {"a refused run",
         [](const std::string& dir) {
             ASSERT_EQ(::symlink("r.txt", (dir + "/link").c_str()), 0);
             RunList items(CounterpartRule::AppendSuffix);
             items.add(dir + "/link");
             const RunResult r = runTransforms(planRun(std::move(items), PlanOptions{}), Key("pw"), RunOptions{});
             ASSERT_TRUE(r.failure);
             ASSERT_EQ(::unlink((dir + "/link").c_str()), 0);
         }},
    };
    for (const auto& visitor : visitors) {
        SCOPED_TRACE(visitor.name);
        TempDir dir;
        writeFile(dir / "r.txt", "decrypted");
        writeFile(dir / ".r.txt.morvel-tmp.Rab123", "the file --force replaced");
        writeFile(dir / ".a.txt.morvel-tmp.ab1234", "maybe all there is of a.txt");
        visitor.comes(dir.path());
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{".a.txt.morvel-tmp.ab1234", "r.txt"}));
        EXPECT_EQ(readFile(dir / "r.txt"), "decrypted");
    }
}

// Without an exchange (exFAT, FAT), a rewrite in place never renames over the old file: it steps
// aside first, and after the run nothing of it is left.
TEST(RewriteWithoutExchange, TheOldFileStepsAsideAndGoes)
{
    TempDir dir;
    writeFile(dir / "f.zak", "contents");
    faults::withoutNoReplace(dir.path());
    RunList items(CounterpartRule::AppendSuffix);
    items.add(dir / "f.zak");
    PlanOptions planning;
    planning.inPlace = true;
    const RunResult r = runTransforms(planRun(std::move(items), planning), Key("pw"), RunOptions{});
    faults::clear();
    EXPECT_FALSE(r.failure) << errorText(r.failure);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"f.zak"}));
    EXPECT_EQ(readFile(dir / "f.zak"), xored("contents", "pw"));
}

// A write through a descriptor opened before the run lands after every check the rewrite makes
// before the swap: the swap is undone and the write kept.
TEST(RewriteInPlace, AWriteJustBeforeTheSwapIsKept)
{
    for (const bool exchange : {true, false}) {
        TempDir dir;
        writeFile(dir / "f.zak", "contents");
        const int fd = ::open((dir / "f.zak").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        if (!exchange)
            faults::withoutNoReplace(dir.path());
        faults::beforeStep(faults::Step::PutInPlace, [&] { ASSERT_EQ(::pwrite(fd, "CHANGED!!", 9, 0), 9); });
        RunList items(CounterpartRule::AppendSuffix);
        items.add(dir / "f.zak");
        PlanOptions planning;
        planning.inPlace = true;
        const RunResult r = runTransforms(planRun(std::move(items), planning), Key("pw"), RunOptions{});
        faults::clear();
        ::close(fd);
        ASSERT_TRUE(r.failure) << exchange;
        EXPECT_NE(errorText(r.failure).find("zmienił się w czasie przebiegu"), std::string::npos)
            << errorText(r.failure);
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"f.zak"})) << exchange;
        EXPECT_EQ(readFile(dir / "f.zak"), "CHANGED!!") << exchange;
    }
}

namespace {

// Waits until the kernel breaks a lease on `path` for an opener (or gives up after 5 s).
bool leaseBreaking(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (int tries = 0; tries < 500; ++tries) {
        std::istringstream locks(readFile("/proc/locks"));
        for (std::string line; std::getline(locks, line);) {
            if (line.find("LEASE") != std::string::npos && line.find("BREAKING") != std::string::npos &&
                line.find(inode) != std::string::npos)
                return true;
        }
        ::usleep(10000);
    }
    return false;
}

} // namespace

// Another program opening the file for writing while it is rewritten in place may write what its
// size and times do not show (the same bytes, within the times' grain). Where the file system
// grants a read lease, the open is noticed whenever it comes before the swap: the file is not
// replaced, the message says so, and the opener, which waits for the lease, writes to the file
// under its name.
TEST(RewriteInPlace, AnOpenForWritingDuringThePassLeavesTheFileAsItIs)
{
    {
        TempDir probe;
        writeFile(probe / "f", "x");
        const int fd = ::open((probe / "f").c_str(), O_RDONLY | O_CLOEXEC);
        const bool granted = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
        const int err = errno;
        ::close(fd);
        if (!granted)
            GTEST_SKIP() << "the test folder's file system grants no read lease: " << std::strerror(err);
    }
    const struct {
        const char* name;
        faults::Step step;
        bool exchange;
        const char* said;
    } cases[] = {
        {"while it is read", faults::Step::CreateTemporary, true, "zostawiono go bez zmian"},
        {"right before the swap", faults::Step::PutInPlace, true, "nie został zastąpiony"},
        {"right before the swap, without an exchange", faults::Step::PutInPlace, false, "nie został zastąpiony"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir / "f.zak";
        const std::string before = xored("contents", "pw");
        writeFile(file, before);
        if (!c.exchange)
            faults::withoutNoReplace(dir.path());
        std::thread opener;
        bool waited = false;
        faults::beforeStep(c.step, [&] {
            opener = std::thread([&] {
                // Writes back what is there: nothing the file's size or times would tell.
                const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0) {
                    EXPECT_EQ(::pwrite(fd, before.data(), before.size(), 0), static_cast<ssize_t>(before.size()));
                    ::close(fd);
                }
            });
            waited = leaseBreaking(file);
        });
        RunList items(CounterpartRule::AppendSuffix);
        items.add(file);
        PlanOptions planning;
        planning.inPlace = true;
        RunOptions options;
        options.openSourceForWriting = false; // as morvel-zak reads it
        const RunResult r =
            runTransforms(planRun(std::move(items), planning), keyChange(Key("pw"), Key("new")), options);
        faults::clear();
        if (opener.joinable())
            opener.join();
        EXPECT_TRUE(waited) << "the opener did not wait for the lease";
        ASSERT_TRUE(r.failure);
        EXPECT_NE(errorText(r.failure).find(c.said), std::string::npos) << errorText(r.failure);
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"f.zak"}));
        EXPECT_EQ(readFile(file), before);
    }
}

// A counterpart whose name the file system cannot hold is refused for that reason, before
// anything changes.
TEST(CounterpartNames, ANameLongerThanTheFileSystemAllowsIsRefusedSayingSo)
{
    TempDir dir;
    const std::string name(252, 'n');
    writeFile(dir / name, "x");
    RunList items(CounterpartRule::AppendSuffix);
    items.add(dir / name);
    const RunPlan plan = planRun(std::move(items), PlanOptions{});
    ASSERT_TRUE(plan.refused());
    EXPECT_NE(errorText(plan.refusal).find("za długa: 256 bajtów"), std::string::npos) << errorText(plan.refusal);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{name}));
}

// A temporary's name fits the file system's limit, and a long name is cut where a character
// begins (exFAT and VFAT refuse a name that is not whole UTF-16).
TEST(TemporaryNames, ALongNameIsCutBetweenCharacters)
{
    std::string polish;
    while (polish.size() < 250)
        polish += "ż";
    const std::string pattern = temporaryPattern("/d/" + polish);
    const std::string name = pattern.substr(3);
    EXPECT_LE(name.size(), 255u);
    EXPECT_LE(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).size(), 255) << "UTF-16 units";
    const std::string stem = name.substr(1, name.find(".morvel-tmp.") - 1);
    EXPECT_EQ(stem.size() % 2, 0u) << "a two-byte character is never split";
    EXPECT_EQ(polish.compare(0, stem.size(), stem), 0);
}

// On FAT and exFAT names that differ only in case are one file: two of them are refused as one,
// before anything changes, also where the file system gives the two spellings two identities
// (a FUSE server). Elsewhere they are two files.
TEST(CaseFoldingFolders, NamesDifferingOnlyInCaseAreOneFileThere)
{
    const struct {
        const char* name;
        long type; // 0: the folder's own
        std::vector<std::string> files;
        bool refused;
    } cases[] = {
        {"exFAT", 0x2011BAB0, {"a.txt", "A.TXT"}, true},
        {"FAT, Polish letters", 0x4d44, {"żółw.txt", "ŻÓŁW.TXT"}, true},
        {"exFAT, two names", 0x2011BAB0, {"a.txt", "b.txt"}, false},
        {"exact names", 0, {"a.txt", "A.TXT"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RunList items(CounterpartRule::AppendSuffix);
        for (const std::string& file : c.files) {
            writeFile(dir / file, "plain");
            items.add(dir / file);
        }
        if (c.type != 0)
            faults::fileSystemTypeOf(dir.path(), c.type);
        const RunPlan plan = planRun(std::move(items), PlanOptions{});
        faults::clear();
        EXPECT_EQ(plan.refused(), c.refused);
        if (c.refused) {
            EXPECT_NE(errorText(plan.refusal).find("to ten sam plik"), std::string::npos) << errorText(plan.refusal);
        }
    }
}

// What another program does to a file while it is rewritten in place is what the disk keeps:
// a file deleted is not brought back; a file given another name keeps its old contents under
// both, rather than the new password under one only.
TEST(RewriteInPlace, WhatAnotherProgramDidMeanwhileStands)
{
    const struct {
        const char* name;
        std::function<void(const std::string& dir)> meanwhile;
        std::vector<std::string> after;
        const char* said;
    } cases[] = {
        {"deleted", [](const std::string& d) { ::unlink((d + "/f.zak").c_str()); }, {}, "zniknął"},
        {"linked",
         [](const std::string& d) { ::link((d + "/f.zak").c_str(), (d + "/other").c_str()); },
         {"f.zak", "other"},
         "dowiązanie twarde"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFile(dir / "f.zak", "contents");
        faults::beforeStep(faults::Step::CreateTemporary, [&] { c.meanwhile(dir.path()); });
        RunList items(CounterpartRule::AppendSuffix);
        items.add(dir / "f.zak");
        PlanOptions planning;
        planning.inPlace = true;
        planning.refuseHardLinks = true;
        const RunResult r = runTransforms(planRun(std::move(items), planning), Key("pw"), RunOptions{});
        faults::clear();
        ASSERT_TRUE(r.failure) << c.name;
        EXPECT_NE(errorText(r.failure).find(c.said), std::string::npos) << errorText(r.failure);
        EXPECT_EQ(listDir(dir.path()), c.after) << c.name;
        for (const std::string& n : c.after)
            EXPECT_EQ(readFile(dir / n), "contents") << c.name;
    }
}

// A disk that fails in a long run can leave a thousand counterparts that cannot go again: the
// summary names a few and counts the rest, never a wall of names.
// A disk that turns read-only under a run keeps the temporaries it could not remove: the message
// says how many and where, a few names and then a count.
TEST(RunSummaries, TemporariesThatCouldNotBeRemovedAreNamedAFewThenCounted)
{
    TempDir dir;
    const auto items = [&] {
        RunList list(CounterpartRule::AppendSuffix);
        for (int k = 0; k < 5; ++k)
            list.add(dir / ("f" + std::to_string(k)));
        return list;
    };
    for (int k = 0; k < 5; ++k)
        writeFile(dir / ("f" + std::to_string(k)), "plain");
    faults::failFlushOf(dir.path(), EIO);
    faults::failRemovalOfTemporaries(EROFS);
    const RunResult r = runTransforms(planRun(items(), PlanOptions{}), Key("pw"), RunOptions{});
    faults::clear();
    ASSERT_TRUE(r.failure);
    ASSERT_EQ(r.failure->temporariesLeft.size(), 5u);
    const std::string text = runSummary(r, items());
    EXPECT_NE(text.find("Nie dało się usunąć plików tymczasowych (5): „" + dir.path()), std::string::npos) << text;
    EXPECT_NE(text.find(" i 2 inne."), std::string::npos) << text;
    for (const std::string& temp : r.failure->temporariesLeft)
        EXPECT_TRUE(isTemporaryName(temp.substr(temp.rfind('/') + 1))) << temp;
}

TEST(RunSummaries, ManyCounterpartsLeftAreNamedAFewThenCounted)
{
    RunList items(CounterpartRule::AppendSuffix);
    RunResult result;
    result.failure.emplace();
    for (int k = 0; k < 1000; ++k) {
        items.add("/d/f" + std::to_string(k));
        result.failure->left.push_back("/d/f" + std::to_string(k) + ".zak");
    }
    result.failure->index = 0;
    const std::string text = runSummary(result, items);
    EXPECT_NE(text.find("„/d/f0.zak”, „/d/f1.zak”, „/d/f2.zak” i 997 innych"), std::string::npos) << text;
    EXPECT_LT(text.size(), 400u);
}
