#include "core/cipher/Run.h"
#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace morvel;
using namespace morvel::test;

namespace {

std::string errorText(const RunResult& r)
{
    return test::errorText(r.error);
}

class RunTest : public ::testing::TestWithParam<std::size_t> {
protected:
    void TearDown() override { faults::clear(); }
    RunOptions options() const
    {
        RunOptions o;
        o.batchFiles = GetParam();
        return o;
    }
    // Plans the items and carries the plan out, as the window and morvel-zak do.
    RunResult run(const std::vector<RunItem>& items, const RunOptions& o, RunObserver* observer = nullptr)
    {
        return runTransforms(planRun(items, PlanOptions{}), Key("pw"), o, observer);
    }
    RunResult run(const std::vector<RunItem>& items) { return run(items, options()); }
    std::vector<RunItem> encryptAll(const std::vector<std::string>& names)
    {
        std::vector<RunItem> items;
        for (const auto& n : names)
            items.push_back({dir / n, dir / (n + ".zak"), {}});
        return items;
    }
    TempDir dir;
};

} // namespace

// Batches of one file, two files and the default size must all give the same end states.
INSTANTIATE_TEST_SUITE_P(BatchSizes, RunTest, ::testing::Values(1, 2, 1000));

TEST_P(RunTest, EveryFileBecomesItsCounterpartAndTheSourceGoes)
{
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names)
        writeFile(dir / n, "contents of " + n);
    const RunResult r = run(encryptAll(names));
    EXPECT_FALSE(r.error) << errorText(r);
    EXPECT_EQ(r.done, 5u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b.zak", "c.zak", "d.zak", "e.zak"}));
    EXPECT_EQ(readFile(dir / "c.zak"), xored("contents of c", "pw"));
}

TEST_P(RunTest, AMissingFileRefusesTheWholeRunBeforeAnythingChanges)
{
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names)
        writeFile(dir / n, n);
    auto items = encryptAll(names);
    items[2].source = dir / "vanished";
    const RunResult r = run(items);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(errorText(r), "File not found");
    EXPECT_EQ(r.failedIndex, 2u);
    EXPECT_EQ(r.done, 0u);
    EXPECT_EQ(runSummary(r, items), "Nic nie zmieniono.");
    EXPECT_EQ(listDir(dir.path()), names);
}

TEST_P(RunTest, AFileGoneAfterPlanningStopsTheRunThere)
{
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names)
        writeFile(dir / n, n);
    const std::vector<RunItem> items = encryptAll(names);
    const RunPlan plan = planRun(items, PlanOptions{});
    ::unlink((dir / "c").c_str());
    const RunResult r = runTransforms(plan, Key("pw"), options());
    EXPECT_EQ(errorText(r), "File not found");
    EXPECT_EQ(r.failedIndex, 2u);
    EXPECT_EQ(r.done, 2u);
    EXPECT_EQ(runSummary(r, items), "Gotowe pliki: 2 z 5; „" + dir / "c" + "” i następne bez zmian.");
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b.zak", "d", "e"}));
}

TEST_P(RunTest, AFullDiskStopsAtThatFileWithNothingHalfWritten)
{
    const std::string big = randomBytes(600 * 1024);
    writeFile(dir / "a", "small");
    writeFile(dir / "b", big);
    writeFile(dir / "c", "small");
    faults::failWritesAfter(5 + 300 * 1024, ENOSPC);
    const RunResult r = run(encryptAll({"a", "b", "c"}));
    EXPECT_EQ(errorText(r), "Disk full");
    EXPECT_EQ(r.failedIndex, 1u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b", "c"}));
    EXPECT_EQ(readFile(dir / "b"), big);
}

TEST_P(RunTest, ARefusedItemRefusesTheWholeRun)
{
    writeFile(dir / "a", "a");
    writeFile(dir / "b", "b");
    auto items = encryptAll({"a", "b"});
    items[1].refusal = "too short";
    const RunResult r = run(items);
    EXPECT_EQ(errorText(r), "too short");
    EXPECT_EQ(r.failedIndex, 1u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "b"}));
}

TEST_P(RunTest, CancelBetweenFilesLeavesTheRestUntouched)
{
    struct StopAtThird : RunObserver {
        std::size_t current = 0;
        void fileStarted(std::size_t i) override { current = i; }
        bool cancelRequested() override { return current == 2; }
    } observer;
    for (const auto& n : {"a", "b", "c", "d"})
        writeFile(dir / n, n);
    const RunResult r = run(encryptAll({"a", "b", "c", "d"}), options(), &observer);
    EXPECT_TRUE(r.cancelled());
    EXPECT_EQ(r.failedIndex, 2u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b.zak", "c", "d"}));
}

TEST_P(RunTest, KeepSourcesLeavesBothFiles)
{
    writeFile(dir / "a", "a");
    RunOptions o = options();
    o.keepSources = true;
    const RunResult r = run(encryptAll({"a"}), o);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "a.zak"}));
}

TEST_P(RunTest, ASourceThatCannotBeDeletedStopsTheRunNamingIt)
{
    for (const auto& n : {"a", "b", "c"})
        writeFile(dir / n, n);
    faults::failRemoveOf("/b", EBUSY);
    const RunResult r = run(encryptAll({"a", "b", "c"}));
    EXPECT_EQ(r.failedIndex, 1u);
    EXPECT_EQ(r.done, 1u);
    EXPECT_NE(errorText(r).find("„" + dir / "b" + "”"), std::string::npos) << errorText(r);
    EXPECT_NE(errorText(r).find("I/O error 32"), std::string::npos) << errorText(r);
    // b and its counterpart both remain; c is not deleted (it may be transformed in the same batch).
    const auto files = listDir(dir.path());
    EXPECT_TRUE(std::count(files.begin(), files.end(), "b") && std::count(files.begin(), files.end(), "b.zak"));
    EXPECT_TRUE(std::count(files.begin(), files.end(), "c"));
    EXPECT_FALSE(std::count(files.begin(), files.end(), "a"));
    EXPECT_TRUE(r.bothKept);
    EXPECT_EQ(runSummary(r, encryptAll({"a", "b", "c"})),
              "Gotowe pliki: 1 z 3; przy „" + dir / "b" + "” zostały oba pliki; następne bez zmian.");
}
