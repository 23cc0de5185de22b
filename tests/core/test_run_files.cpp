// A run acts on exactly the files it planned: other programs changing files meanwhile, other
// runs, permissions, and what a killed run leaves.
#include "core/fs/FileSystem.h"
#include "core/run/Run.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

std::string errorText(const RunResult& r)
{
    // The qualifier is needed: inside this unnamed namespace the plain name finds the function
    // being defined here first, which hides the one in morvel::test.
    return test::errorText(r.failure);
}

// Does something once, after the first block of the run: what another program might do
// while the run works.
struct MeanwhileObserver : RunObserver {
    std::function<void()> action;
    void bytesDone(std::uint64_t) override
    {
        // The action is taken out and the member emptied before the call, so later blocks find
        // nothing to do; a run given no action passes through here unchanged. It runs inside the
        // progress call, so the change is complete before the run goes on.
        if (action)
            std::exchange(action, nullptr)();
    }
};

class RunFiles : public ::testing::Test {
protected:
    // The plan is finished before runTransforms starts, so whatever "meanwhile" does comes after
    // planning and before the run has ended. Replacing is allowed by default, so a test that sees
    // a destination kept has not merely been told to keep it.
    RunResult run(const std::vector<RunItem>& items, std::function<void()> meanwhile = {}, bool replace = true)
    {
        PlanOptions planning;
        planning.replaceExisting = replace;
        MeanwhileObserver observer;
        observer.action = std::move(meanwhile);
        return runTransforms(planRun(items, planning), Key("pw"), RunOptions{}, &observer);
    }
    RunItem item(const std::string& source, const std::string& dest) { return {dir / source, dir / dest, {}}; }
    TempDir dir;
    // Three blocks long, so that the first report comes while most of the file is still to be done
    // and the change falls in the middle of its transform.
    const std::string big = randomBytes(3 * kTransformBlock, 5);
};

} // namespace

// Permission to replace covers only what planning found. Here "a.zak" did not exist then, so the
// file that turns up later stops the run although replaceExisting is true.
TEST_F(RunFiles, ADestinationThatAppearsMeanwhileIsNeverReplaced)
{
    writeFile(dir / "a", big);
    const RunResult r = run({item("a", "a.zak")}, [&] { writeFile(dir / "a.zak", "another program's"); });
    EXPECT_NE(errorText(r).find("pojawił się"), std::string::npos) << errorText(r);
    EXPECT_EQ(r.done, 0u);
    // The listing includes dot names, so this also shows that the stopped run took its temporary
    // away.
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "a.zak"}));
    EXPECT_TRUE(readFile(dir / "a") == big);
    EXPECT_EQ(readFile(dir / "a.zak"), "another program's");
}

TEST_F(RunFiles, APlannedReplacementHappensOnlyWhileItIsTheFilePlanned)
{
    writeFile(dir / "a", big);
    writeFile(dir / "a.zak", "old counterpart");
    // Replaced meanwhile by another file of the same name: that one stays.
    RunResult r = run({item("a", "a.zak")}, [&] {
        ::unlink((dir / "a.zak").c_str());
        // Unlinking first makes this another file under the old name, not new content in the
        // planned one.
        writeFile(dir / "a.zak", "newer, from elsewhere");
    });
    EXPECT_NE(errorText(r).find("zmienił się w czasie przebiegu"), std::string::npos) << errorText(r);
    EXPECT_EQ(readFile(dir / "a.zak"), "newer, from elsewhere");
    EXPECT_TRUE(readFile(dir / "a") == big);

    // Still the planned file: replaced, and no trace of the old one is left behind.
    r = run({item("a", "a.zak")});
    EXPECT_FALSE(r.failure) << errorText(r);
    // A finished item leaves only its counterpart: the source is deleted as well.
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak"}));
    EXPECT_TRUE(readFile(dir / "a.zak") == xored(big, "pw"));
}

TEST_F(RunFiles, ASourceWrittenToMeanwhileIsKept)
{
    writeFile(dir / "a", big);
    writeFile(dir / "b", "second");
    const RunResult r = run({item("a", "a.zak"), item("b", "b.zak")}, [&] {
        const int fd = ::open((dir / "a").c_str(), O_WRONLY | O_APPEND);
        // A failed ASSERT inside the lambda leaves only the lambda; the test itself goes on to the
        // checks below.
        ASSERT_EQ(::write(fd, "more", 4), 4);
        ::close(fd);
    });
    EXPECT_NE(errorText(r).find("zmienił się w czasie przebiegu"), std::string::npos) << errorText(r);
    EXPECT_EQ(r.failure.value().index, 0u);
    // The failure at item 0 ends the run: "b" was never turned into "b.zak", and the unfinished
    // "a.zak" is not kept either.
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(readFile(dir / "a") == big + "more");
}

TEST_F(RunFiles, ASourceReplacedAfterItWasReadIsNotDeleted)
{
    writeFile(dir / "a", "small");
    writeFile(dir / "b", big);
    // "a" is read whole before "b" starts; then another program puts a new "a" in its place.
    const RunResult r = run({item("a", "a.zak"), item("b", "b.zak")}, [&] {
        ::unlink((dir / "a").c_str());
        writeFile(dir / "a", "a new file under the old name");
    });
    EXPECT_EQ(r.failure.value().index, 0u);
    // The counterpart of "a" was already complete when the source turned out to be another file,
    // so both stay: "a.zak" holds the old content, "a" the newcomer's.
    EXPECT_TRUE(r.failure.value().bothKept);
    EXPECT_NE(errorText(r).find("zmienił się w czasie przebiegu"), std::string::npos) << errorText(r);
    EXPECT_EQ(readFile(dir / "a"), "a new file under the old name");
    EXPECT_EQ(readFile(dir / "a.zak"), xored("small", "pw"));
    EXPECT_TRUE(readFile(dir / "b") == big);
}

TEST_F(RunFiles, FilesAnotherRunHoldsAreRefused)
{
    writeFile(dir / "a", "a");
    writeFile(dir / "b", "b");
    writeFile(dir / "b.zak", "old");
    for (const char* held : {"a", "b.zak"}) {
        const int fd = ::open((dir / held).c_str(), O_RDONLY);
        // flock belongs to the open file description, so a lock taken here conflicts with the
        // run's own even within one process. That lets the test play the other run.
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const RunResult r = run({item("a", "a.zak"), item("b", "b.zak")});
        ::close(fd);
        EXPECT_NE(errorText(r).find("inny przebieg"), std::string::npos) << held << ": " << errorText(r);
        EXPECT_EQ(readFile(dir / "b.zak"), "old") << held;
        EXPECT_EQ(readFile(dir / "b"), "b") << held;
        // With "a" held nothing is done at all. With "b.zak" held, item 0 goes through first and
        // only item 1 is refused, so "a" must be restored.
        if (std::string(held) == "a") {
            EXPECT_EQ(r.done, 0u);
            EXPECT_EQ(readFile(dir / "a"), "a");
        } else {
            writeFile(dir / "a", "a"); // done in the first round: back for the next
            ::unlink((dir / "a.zak").c_str());
        }
    }
}

TEST_F(RunFiles, TemporariesAreLockedWhileWrittenAndLeftoversRemoved)
{
    writeFile(dir / "a", big);
    // What a killed run leaves, and what a living run is writing.
    const std::string left = dir / ".a.zak.morvel-tmp.Ab12Cd"; // its source is still there
    // Both names fit the pattern of a temporary; only the lock taken below tells the one in use
    // from the abandoned one.
    const std::string living = dir / ".y.zak.morvel-tmp.Zz9900";
    writeFile(left, "half");
    writeFile(living, "busy");
    const int fd = ::open(living.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // Starts false, so the test also fails if no temporary of the run is found during the action.
    bool ownLocked = false;
    const RunResult r = run({item("a", "a.zak")}, [&] {
        for (const std::string& name : listDir(dir.path())) {
            if (isTemporaryName(name) && name.rfind(".a.zak", 0) == 0) {
                const int probe = ::open((dir / name).c_str(), O_RDONLY);
                // The probe is a separate open of the file, so it fails to get the lock exactly
                // when someone else holds it.
                ownLocked = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
                ::close(probe);
            }
        }
    });
    ::close(fd);
    EXPECT_FALSE(r.failure) << errorText(r);
    EXPECT_TRUE(ownLocked) << "the run's own temporary is locked while it is written";
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{".y.zak.morvel-tmp.Zz9900", "a.zak"}));
}

TEST(TemporaryNames, OnlyOurPatternCounts)
{
    for (const char* name : {".a.morvel-tmp.AbC123", ".REPORT.TXT.zak.morvel-tmp.000000"})
        EXPECT_TRUE(isTemporaryName(name)) << name;
    // Each of the first five breaks one rule: no leading dot, no name before the marker, five
    // characters at the end, one that is neither letter nor digit, seven characters.
    for (const char* name : {"a.morvel-tmp.AbC123", ".morvel-tmp.AbC123", ".a.morvel-tmp.AbC12", ".a.morvel-tmp.AbC12!",
                             ".a.morvel-tmp.AbC1234", ".hidden", "plain"})
        EXPECT_FALSE(isTemporaryName(name)) << name;
}

TEST_F(RunFiles, ACounterpartKeepsTheSourcesOwnerGroupAndMode)
{
    writeFile(dir / "a", "a");
    ::chmod((dir / "a").c_str(), 02640);
    // Only root may give a file away; for other users the ids compared below are simply their own.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / "a").c_str(), 4242, 4243), 0);
    }
    // Read back after chmod and chown, so the counterpart is compared with what the source really
    // has.
    struct stat before;
    ::stat((dir / "a").c_str(), &before);
    const RunResult r = run({item("a", "a.zak")});
    ASSERT_FALSE(r.failure) << errorText(r);
    struct stat after;
    ::stat((dir / "a.zak").c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "never a set-id bit";
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_uid, before.st_uid);
}

TEST_F(RunFiles, ADestinationMadeReadOnlyAfterPlanningIsNotReplaced)
{
    // Whether the user may write the file is asked again right before it is replaced.
    writeFile(dir / "a", big);
    writeFile(dir / "a.zak", "old counterpart");
    // Renaming over a file asks for write access to the folder, not to the file, so the new mode
    // would not stop the replacement by itself; the run has to ask.
    const RunResult r = run({item("a", "a.zak")}, [&] { ::chmod((dir / "a.zak").c_str(), 0444); });
    EXPECT_EQ(errorText(r), "File access denied");
    EXPECT_EQ(r.done, 0u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "a.zak"}));
    EXPECT_EQ(readFile(dir / "a.zak"), "old counterpart");
    EXPECT_TRUE(readFile(dir / "a") == big);
}
