#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/run/Run.h"
#include "gui/CoreTexts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace morvel;
using namespace morvel::test;

namespace {

std::string errorText(const RunResult& r)
{
    return test::errorText(r.failure);
}

class RunTest : public ::testing::TestWithParam<std::size_t> {
protected:
    void TearDown() override { faults::clear(); }
    RunTuning tuning() const
    {
        RunTuning t;
        t.batchFiles = GetParam();
        return t;
    }
    // Plans the items and carries the plan out, as the window and morvel-zak do.
    RunResult run(const std::vector<RunItem>& items, const RunOptions& o = {}, RunObserver* observer = nullptr)
    {
        return runTransforms(planRun(items, PlanOptions{}), Key("pw"), o, observer, tuning());
    }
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
    EXPECT_FALSE(r.failure) << errorText(r);
    EXPECT_EQ(r.done, 5u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b.zak", "c.zak", "d.zak", "e.zak"}));
    EXPECT_EQ(readFile(dir / "c.zak"), xored("contents of c", "pw"));
    // The run has let go of everything: the deleted sources' blocks are free.
    EXPECT_EQ(openFilesIn(dir.path()), std::vector<std::string>{});
}

TEST_P(RunTest, AMissingFileRefusesTheWholeRunBeforeAnythingChanges)
{
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names)
        writeFile(dir / n, n);
    auto items = encryptAll(names);
    items[2].source = dir / "vanished";
    const RunResult r = run(items);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(errorText(r), "File not found");
    EXPECT_EQ(r.failure.value().index, 2u);
    EXPECT_EQ(r.done, 0u);
    EXPECT_EQ(runSummary(r, items), "Nic nie zmieniono.");
    EXPECT_EQ(listDir(dir.path()), names);
}

// The window's runs: a file that cannot be opened ends the run at its entry, the entries before it
// done; a refusal anywhere still keeps the whole run from starting.
TEST_P(RunTest, AnUnopenableFileStopsTheRunAtItsEntryWhenAsked)
{
    using Items = std::vector<RunItem>;
    struct Case {
        const char* what;
        std::function<void(const std::string& folder, Items&)> spoil;
        std::string error;
        std::size_t done;
        std::vector<std::string> after;
    };
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    const Case cases[] = {
        {"missing third file",
         [](const std::string& f, Items& items) { items[2].source = f + "/vanished"; },
         "File not found",
         2,
         {"a.zak", "b.zak", "c", "d", "e"}},
        {"missing first file", [](const std::string& f, Items& items) { items[0].source = f + "/vanished"; },
         "File not found", 0, names},
        {"file in a missing folder",
         [](const std::string& f, Items& items) { items[1].source = f + "/nodir/b"; },
         "Invalid filename",
         1,
         {"a.zak", "b", "c", "d", "e"}},
        {"read-only destination",
         [](const std::string& f, Items&) {
             writeFile(f + "/d.zak", "older");
             makeReadOnly(f + "/d.zak");
         },
         "File access denied",
         3,
         {"a.zak", "b.zak", "c.zak", "d", "d.zak", "e"}},
        {"two missing files: the first stops it",
         [](const std::string& f, Items& items) {
             items[1].source = f + "/gone1";
             items[3].source = f + "/gone3";
         },
         "File not found",
         1,
         {"a.zak", "b", "c", "d", "e"}},
        {"a FIFO after the missing file refuses it all",
         [](const std::string& f, Items& items) {
             items[1].source = f + "/gone";
             ASSERT_EQ(::mkfifo((f + "/f").c_str(), 0600), 0);
             items[3].source = f + "/f";
         },
         "",
         0,
         {"a", "b", "c", "d", "e", "f"}},
        {"the same file twice after the missing one refuses it all",
         [](const std::string& f, Items& items) {
             items[1].source = f + "/gone";
             items[4].source = f + "/a";
         },
         "", 0, names},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir / std::to_string(k++);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        Items items;
        for (const auto& n : names) {
            writeFile(folder + "/" + n, n);
            items.push_back({folder + "/" + n, folder + "/" + n + ".zak", {}});
        }
        c.spoil(folder, items);
        PlanOptions planning;
        planning.stopAtUnopenable = true;
        const RunPlan plan = planRun(items, planning);
        const RunResult r = runTransforms(plan, Key("pw"), {}, nullptr, tuning());
        ASSERT_TRUE(r.failure);
        EXPECT_EQ(r.done, c.done);
        if (c.error.empty()) {
            EXPECT_TRUE(plan.refused());
        } else {
            EXPECT_EQ(errorText(r), c.error);
            EXPECT_EQ(r.failure->index, c.done);
            const std::string stopped = "„" + items[c.done].source + "”";
            EXPECT_EQ(runSummary(r, items), c.done == 0 ? "Nic nie zmieniono."
                                                        : "Gotowe pliki: " + std::to_string(c.done) + " z 5; " +
                                                              stopped + " i następne bez zmian.");
        }
        EXPECT_EQ(listDir(folder), c.after);
    }
}

TEST_P(RunTest, AFileGoneAfterPlanningStopsTheRunThere)
{
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names)
        writeFile(dir / n, n);
    const std::vector<RunItem> items = encryptAll(names);
    const RunPlan plan = planRun(items, PlanOptions{});
    ::unlink((dir / "c").c_str());
    const RunResult r = runTransforms(plan, Key("pw"), {}, nullptr, tuning());
    EXPECT_EQ(errorText(r), "File not found");
    EXPECT_EQ(r.failure.value().index, 2u);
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
    EXPECT_EQ(r.failure.value().index, 1u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b", "c"}));
    EXPECT_EQ(readFile(dir / "b"), big);
}

TEST_P(RunTest, ARefusedItemRefusesTheWholeRun)
{
    writeFile(dir / "a", "a");
    writeFile(dir / "b", "b");
    auto items = encryptAll({"a", "b"});
    items[1].refusal = MessageId::NoNameBeforeSuffix;
    const RunResult r = run(items);
    EXPECT_EQ(errorText(r),
              "Nie można rozszyfrować „" + dir / "b" + "”: nie ma nazwy przed czterema ostatnimi znakami");
    EXPECT_EQ(r.failure.value().index, 1u);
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
    const RunResult r = run(encryptAll({"a", "b", "c", "d"}), {}, &observer);
    EXPECT_TRUE(r.cancelled());
    EXPECT_EQ(r.failure.value().index, 2u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b.zak", "c", "d"}));
}

// Items the observer turns away (files the password does not fit) are not touched at all; the
// others are done, and the positions told as done cover both.
TEST_P(RunTest, ItemsPassedOverStayUntouchedAndTheRestAreDone)
{
    struct PassOver : RunObserver {
        std::set<std::size_t> over;
        std::vector<std::size_t> positions;
        bool admit(std::size_t i) override { return !over.count(i); }
        void filesDone(std::size_t position) override { positions.push_back(position); }
    } observer;
    observer.over = {0, 2, 3};
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names)
        writeFile(dir / n, n);
    const RunResult r = run(encryptAll(names), {}, &observer);
    ASSERT_FALSE(r.failure) << errorText(r);
    EXPECT_EQ(r.done, 2u);
    EXPECT_EQ(r.through, 5u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "b.zak", "c", "d", "e.zak"}));
    EXPECT_EQ(readFile(dir / "c"), "c");
    EXPECT_TRUE(std::is_sorted(observer.positions.begin(), observer.positions.end()));
    EXPECT_EQ(observer.positions.back(), 5u);

    // What the observer throws stops the run at that item, as a failure of the item would.
    struct Throws : RunObserver {
        bool admit(std::size_t i) override
        {
            if (i == 1)
                throw Error(ErrorCode::FileNotOpen);
            return true;
        }
    } throwing;
    for (const auto& n : {"f", "g", "h"})
        writeFile(dir / n, n);
    const RunResult stopped = run(encryptAll({"f", "g", "h"}), {}, &throwing);
    ASSERT_TRUE(stopped.failure);
    EXPECT_EQ(stopped.failure->index, 1u);
    EXPECT_EQ(stopped.done, 1u);
    EXPECT_TRUE(fileExists(dir / "f.zak") && fileExists(dir / "g") && fileExists(dir / "h"));
}

TEST_P(RunTest, DurabilityIsToldOncePerBatchAndCoversEveryByteAtTheEnd)
{
    // What the progress window counts as still to be written: the bytes done since the last durable().
    struct Marks : RunObserver {
        std::uint64_t done = 0;
        std::vector<std::uint64_t> durableAt;
        bool completed = false;
        void bytesDone(std::uint64_t bytes) override { done += bytes; }
        void durable() override { durableAt.push_back(done); }
        void completing() override { completed = true; }
    } observer;
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    for (const auto& n : names)
        writeFile(dir / n, std::string(10, 'x'));
    const RunResult r = run(encryptAll(names), {}, &observer);
    ASSERT_FALSE(r.failure);
    EXPECT_TRUE(observer.completed);
    const std::size_t batches = (names.size() + GetParam() - 1) / GetParam();
    ASSERT_EQ(observer.durableAt.size(), batches);
    for (std::size_t b = 0; b < batches; ++b)
        EXPECT_EQ(observer.durableAt[b], std::min<std::uint64_t>(50, 10 * GetParam() * (b + 1))) << b;
}

TEST_P(RunTest, KeepSourcesLeavesBothFiles)
{
    writeFile(dir / "a", "a");
    RunOptions o;
    o.keepSources = true;
    const RunResult r = run(encryptAll({"a"}), o);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "a.zak"}));
}

TEST_P(RunTest, ASourceThatCannotBeDeletedStopsTheRunNamingIt)
{
    for (const auto& n : {"a", "b", "c"})
        writeFile(dir / n, n);
    faults::failRemoveOf("/b", EBUSY);
    const RunResult r = run(encryptAll({"a", "b", "c"}));
    EXPECT_EQ(r.failure.value().index, 1u);
    EXPECT_EQ(r.done, 1u);
    EXPECT_NE(errorText(r).find("„" + dir / "b" + "”"), std::string::npos) << errorText(r);
    EXPECT_NE(errorText(r).find("I/O error 32"), std::string::npos) << errorText(r);
    // b and its counterpart both remain; c is not deleted (it may be transformed in the same batch).
    const auto files = listDir(dir.path());
    EXPECT_TRUE(std::count(files.begin(), files.end(), "b") && std::count(files.begin(), files.end(), "b.zak"));
    EXPECT_TRUE(std::count(files.begin(), files.end(), "c"));
    EXPECT_FALSE(std::count(files.begin(), files.end(), "a"));
    EXPECT_TRUE(r.failure.value().bothKept);
    EXPECT_EQ(runSummary(r, encryptAll({"a", "b", "c"})),
              "Gotowe pliki: 1 z 3; przy „" + dir / "b" + "” zostały oba pliki; następne bez zmian.");
}

namespace {

// A run over a, b, c, d, e and f with its options, and the item from which on nothing may have
// changed: the listing it must leave is a.zak... before that item, the plain names from it on.
class RunFaults : public ::testing::Test {
protected:
    void TearDown() override { faults::clear(); }
    std::vector<RunItem> items(const std::vector<std::string>& names)
    {
        std::vector<RunItem> result;
        for (const auto& n : names)
            result.push_back({dir / n, dir / (n + ".zak"), {}});
        return result;
    }
    static std::vector<std::string> leftAfter(const std::vector<std::string>& names, std::size_t failed)
    {
        std::vector<std::string> left;
        for (std::size_t i = 0; i < names.size(); ++i)
            left.push_back(i < failed ? names[i] + ".zak" : names[i]);
        std::sort(left.begin(), left.end());
        return left;
    }
    TempDir dir;
};

// Ways a run makes its files durable: each file on its own, a few together with an fdatasync
// each, a batch with syncfs; and one block per write-back window.
RunTuning durability(const char* how)
{
    RunTuning o;
    const std::string h = how;
    if (h == "alone")
        o.syncAloneFrom = 1;
    else if (h == "fdatasync each")
        o.syncfsFrom = 1000;
    else if (h == "syncfs")
        o.syncfsFrom = 1;
    else if (h == "write-behind")
        o.writeBehind = kTransformBlock;
    return o;
}

// Runs `body` with each way of making files durable and each batch size, and a text that names the two.
void forEachTuning(std::initializer_list<std::size_t> batchSizes,
                   const std::function<void(const RunTuning&, const std::string& what)>& body)
{
    for (const char* how : {"alone", "fdatasync each", "syncfs"}) {
        for (const std::size_t batch : batchSizes) {
            RunTuning tuning = durability(how);
            tuning.batchFiles = batch;
            body(tuning, std::string(how) + ", batches of " + std::to_string(batch));
        }
    }
}

// Sets a fault when the run reaches an item.
struct FaultAt : RunObserver {
    std::size_t at = 0;
    std::function<void()> fault;
    void fileStarted(std::size_t i) override
    {
        if (i == at && fault)
            std::exchange(fault, nullptr)();
    }
};

} // namespace

TEST_F(RunFaults, AFlushThatFailsStopsTheRunWithNothingLost)
{
    // a, sub/b and c; the disk fails one flush of b's temporary or of b's folder. A file made
    // durable on its own (or written back behind its transform) fails at b; a batch that b
    // shares with a and c fails whole, and whatever of it was put in place goes again.
    ::mkdir((dir / "sub").c_str(), 0755);
    const std::string tempOfB = "/.b.zak.morvel-tmp.";
    const struct {
        const char* how;
        std::string flushOf;
        int skip;
        std::size_t failed;
    } cases[] = {
        {"alone", tempOfB, 0, 1},        // b's fdatasync
        {"write-behind", tempOfB, 0, 1}, // a window of b waited for
        {"fdatasync each", tempOfB, 0, 0}, {"syncfs", dir.path(), 0, 0},
        {"alone", "/sub", 1, 1},  // the fsync of b's folder, after b's fdatasync
        {"syncfs", "/sub", 0, 0}, // the fsync of b's folder, after a and c were put in place
    };
    const std::vector<RunItem> planned = {
        {dir / "a", dir / "a.zak", {}}, {dir / "sub/b", dir / "sub/b.zak", {}}, {dir / "c", dir / "c.zak", {}}};
    const std::string big = randomBytes(3 * kTransformBlock, 3);
    for (const auto& c : cases) {
        writeFile(dir / "a", "small a");
        writeFile(dir / "sub/b", big);
        writeFile(dir / "c", "small c");
        faults::failFlushOf(c.flushOf, ENOSPC, c.skip);
        const RunResult r = runTransforms(planRun(planned, PlanOptions{}), Key("pw"), {}, nullptr, durability(c.how));
        faults::clear();
        const std::string what = std::string(c.how) + ", flush of " + c.flushOf;
        EXPECT_EQ(test::errorText(r.failure), "Disk full") << what;
        EXPECT_EQ(r.failure.value().index, c.failed) << what;
        EXPECT_EQ(r.done, c.failed) << what;
        EXPECT_FALSE(r.failure.value().bothKept) << what;
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{c.failed > 0 ? "a.zak" : "a", "c", "sub"})) << what;
        EXPECT_EQ(listDir(dir / "sub"), std::vector<std::string>{"b"}) << what;
        EXPECT_TRUE(readFile(dir / "sub/b") == big) << what;
        for (const char* n : {"a", "a.zak", "c", "sub/b"})
            ::unlink((dir / n).c_str());
    }
}

TEST_F(RunFaults, ADiskThatFailsReadsAsAnIOErrorWithNothingLost)
{
    // EIO has the number of "File access denied"; the run's failure must still call it an I/O
    // error, whether the disk fails a write or a flush.
    const std::string big = randomBytes(3 * kTransformBlock, 4);
    for (const bool write : {true, false}) {
        writeFile(dir / "a", "small a");
        writeFile(dir / "b", big);
        if (write)
            faults::failWritesAfter(7 + kTransformBlock, EIO);
        else
            faults::failFlushOf("/.b.zak.morvel-tmp.", EIO);
        const std::vector<RunItem> planned = items({"a", "b"});
        const RunResult r = runTransforms(planRun(planned, PlanOptions{}), Key("pw"), {}, nullptr, durability("alone"));
        faults::clear();
        const char* what = write ? "write" : "flush";
        ASSERT_TRUE(r.failure) << what;
        EXPECT_EQ(r.failure->text, "Input/output error") << what;
        EXPECT_FALSE(r.failure->code) << what;
        EXPECT_FALSE(r.failure->cancelled) << what;
        EXPECT_EQ(r.failure->index, 1u) << what;
        EXPECT_EQ(runSummary(r, planned), "Gotowe pliki: 1 z 2; „" + dir / "b" + "” bez zmian.") << what;
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b"})) << what;
        EXPECT_TRUE(readFile(dir / "b") == big) << what;
        ::unlink((dir / "a.zak").c_str());
    }
}

TEST_F(RunFaults, ACounterpartThatCannotBeTakenAwayAgainIsTold)
{
    // a, sub/b and c share a batch; the fsync of b's folder fails after all three were put in
    // place, so all three go again, but c.zak cannot be removed: the failure says it stayed.
    ::mkdir((dir / "sub").c_str(), 0755);
    writeFile(dir / "a", "small a");
    writeFile(dir / "sub/b", "small b");
    writeFile(dir / "c", "small c");
    faults::failFlushOf("/sub", ENOSPC);
    faults::failRemoveOf("/c.zak", EBUSY);
    const std::vector<RunItem> planned = {
        {dir / "a", dir / "a.zak", {}}, {dir / "sub/b", dir / "sub/b.zak", {}}, {dir / "c", dir / "c.zak", {}}};
    const RunResult r = runTransforms(planRun(planned, PlanOptions{}), Key("pw"), {}, nullptr, durability("syncfs"));
    faults::clear();
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->text, "Disk full");
    EXPECT_EQ(r.failure->index, 0u);
    EXPECT_EQ(r.done, 0u);
    EXPECT_EQ(r.failure->left, std::vector<std::string>{dir / "c.zak"});
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a", "c", "c.zak", "sub"}));
    EXPECT_EQ(listDir(dir / "sub"), std::vector<std::string>{"b"});
    EXPECT_EQ(readFile(dir / "c"), "small c");
    EXPECT_EQ(runSummary(r, planned), "Gotowe pliki: 0 z 3; „" + dir / "a" +
                                          "” i następne bez zmian. Nie dało się jednak wycofać plików docelowych: „" +
                                          dir / "c.zak" + "”; ich pliki źródłowe są bez zmian.");
}

TEST_F(RunFaults, ADeletionThatFailsBehindTheRunLeavesTheItemsAfterItUntouched)
{
    // Sources are deleted on a second thread while later files are transformed and put in place.
    // When c's deletion fails, c keeps both files, and the items after it end up as they were,
    // whether or not their counterparts had been put in place meanwhile.
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
    forEachTuning({1, 2, 1000}, [&](const RunTuning& o, const std::string& what) {
        for (const auto& n : names)
            writeFile(dir / n, randomBytes(kTransformBlock + 1, n[0]));
        faults::failRemoveOf("/c", EBUSY);
        const std::vector<RunItem> planned = items(names);
        const RunResult r = runTransforms(planRun(planned, PlanOptions{}), Key("pw"), {}, nullptr, o);
        faults::clear();
        EXPECT_EQ(r.failure.value().index, 2u) << what;
        EXPECT_EQ(r.done, 2u) << what;
        EXPECT_TRUE(r.failure.value().bothKept) << what;
        EXPECT_NE(test::errorText(r.failure).find("I/O error 32"), std::string::npos) << what;
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b.zak", "c", "c.zak", "d", "e", "f"}))
            << what;
        EXPECT_EQ(runSummary(r, planned),
                  "Gotowe pliki: 2 z 6; przy „" + dir / "c" + "” zostały oba pliki; następne bez zmian.")
            << what;
        for (const auto& n : listDir(dir.path()))
            ::unlink((dir / n).c_str());
    });
}

TEST_F(RunFaults, CancelInsideAFileWhileTheSourceBeforeIsDeleted)
{
    // a is put in place and its deletion starts on the second thread; b is cancelled after its
    // first block. The run reports a done only with a deleted, and leaves b as it was.
    struct CancelInSecond : RunObserver {
        std::size_t current = 0;
        int blocks = 0;
        void fileStarted(std::size_t i) override { current = i; }
        void bytesDone(std::uint64_t) override { blocks += current == 1 ? 1 : 0; }
        bool cancelRequested() override { return blocks >= 1; }
    } observer;
    const std::string big = randomBytes(4 * kTransformBlock, 9);
    writeFile(dir / "a", big);
    writeFile(dir / "b", big);
    RunTuning o;
    o.syncAloneFrom = 1;
    o.writeBehind = kTransformBlock;
    const RunResult r = runTransforms(planRun(items({"a", "b"}), PlanOptions{}), Key("pw"), {}, &observer, o);
    EXPECT_TRUE(r.cancelled());
    EXPECT_EQ(r.failure.value().index, 1u);
    EXPECT_EQ(r.done, 1u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b"}));
    EXPECT_TRUE(readFile(dir / "b") == big);
}

TEST_F(RunFaults, TheObserverHearsOnlyFromTheCallingThread)
{
    struct Threads : RunObserver {
        std::set<std::thread::id> seen;
        void fileStarted(std::size_t) override { seen.insert(std::this_thread::get_id()); }
        void totalBytes(std::uint64_t) override { seen.insert(std::this_thread::get_id()); }
        void bytesDone(std::uint64_t) override { seen.insert(std::this_thread::get_id()); }
        bool cancelRequested() override
        {
            seen.insert(std::this_thread::get_id());
            return false;
        }
    } observer;
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    for (const auto& n : names)
        writeFile(dir / n, randomBytes(2 * kTransformBlock, n[0]));
    RunTuning o;
    o.syncAloneFrom = 1; // every file alone: each deletion overlaps the next transform
    const RunResult r = runTransforms(planRun(items(names), PlanOptions{}), Key("pw"), {}, &observer, o);
    EXPECT_FALSE(r.failure) << test::errorText(r.failure);
    EXPECT_EQ(observer.seen, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(listDir(dir.path()), leftAfter(names, names.size()));
}

TEST_F(RunFaults, ACounterpartThatCannotBePutInPlaceStopsTheRunThere)
{
    // Another program makes d.zak once the run has started; counterparts are put in place on
    // the second thread, with d in the middle of a batch or in one of its own.
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
    forEachTuning({1, 4, 1000}, [&](const RunTuning& o, const std::string& what) {
        for (const auto& n : names)
            writeFile(dir / n, randomBytes(kTransformBlock + 1, n[0]));
        FaultAt observer;
        observer.fault = [&] { writeFile(dir / "d.zak", "another program's"); };
        const RunResult r = runTransforms(planRun(items(names), PlanOptions{}), Key("pw"), {}, &observer, o);
        EXPECT_EQ(r.failure.value().index, 3u) << what;
        EXPECT_EQ(r.done, 3u) << what;
        EXPECT_FALSE(r.failure.value().bothKept) << what;
        EXPECT_NE(test::errorText(r.failure).find("pojawił się"), std::string::npos) << what;
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b.zak", "c.zak", "d", "d.zak", "e", "f"}))
            << what;
        EXPECT_EQ(readFile(dir / "d.zak"), "another program's") << what;
        for (const auto& n : listDir(dir.path()))
            ::unlink((dir / n).c_str());
    });
}

TEST_F(RunFaults, AReplacementIsUndoneWhenADeletionBeforeItFails)
{
    // e replaces an existing e.zak; c's deletion fails. Whether e.zak had been replaced by
    // then or not, it holds its old content afterwards: "następne bez zmian" is true.
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
    forEachTuning({1, 4, 1000}, [&](const RunTuning& o, const std::string& what) {
        for (const auto& n : names)
            writeFile(dir / n, randomBytes(kTransformBlock + 1, n[0]));
        writeFile(dir / "e.zak", "old e");
        faults::failRemoveOf("/c", EBUSY);
        const std::vector<RunItem> planned = items(names);
        const RunResult r = runTransforms(planRun(planned, PlanOptions{}), Key("pw"), {}, nullptr, o);
        faults::clear();
        EXPECT_EQ(r.failure.value().index, 2u) << what;
        EXPECT_TRUE(r.failure.value().left.empty()) << what;
        EXPECT_EQ(listDir(dir.path()),
                  (std::vector<std::string>{"a.zak", "b.zak", "c", "c.zak", "d", "e", "e.zak", "f"}))
            << what;
        EXPECT_EQ(readFile(dir / "e.zak"), "old e") << what;
        EXPECT_EQ(runSummary(r, planned),
                  "Gotowe pliki: 2 z 6; przy „" + dir / "c" + "” zostały oba pliki; następne bez zmian.")
            << what;
        for (const auto& n : listDir(dir.path()))
            ::unlink((dir / n).c_str());
    });
}

TEST_F(RunFaults, AFailedFlushInAManyFileRunIsToldAsTheDiskStands)
{
    // 40 files in batches of 8; the disk fails a flush somewhere in the run, and one
    // counterpart cannot be removed again. Whatever the timing, the result says what is on
    // disk: the items before `done` converted, the rest with their sources, and a counterpart
    // beside a source only where the failure says so.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("f" + std::to_string(100 + i));
    const std::vector<RunItem> planned = items(names);
    for (const char* how : {"fdatasync each", "syncfs"}) {
        for (const int skip : {1, 4, 7}) {
            for (const auto& n : names)
                writeFile(dir / n, n);
            faults::failFlushOf(dir.path(), EIO, skip);
            faults::failRemoveOf("/f121.zak", EBUSY);
            RunTuning o = durability(how);
            o.batchFiles = 8;
            const RunResult r = runTransforms(planRun(planned, PlanOptions{}), Key("pw"), {}, nullptr, o);
            faults::clear();
            const std::string what = std::string(how) + ", after " + std::to_string(skip) + " flushes";
            ASSERT_TRUE(r.failure) << what;
            const RunFailure& f = *r.failure;
            EXPECT_EQ(f.text, "Input/output error") << what;
            EXPECT_EQ(r.done, f.index) << what;
            const std::set<std::string> left(f.left.begin(), f.left.end());
            std::vector<std::string> expected;
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (i >= r.done)
                    expected.push_back(names[i]);
                if (i < r.done || left.count(dir / (names[i] + ".zak")) || (i == f.index && f.bothKept))
                    expected.push_back(names[i] + ".zak");
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(listDir(dir.path()), expected) << what << "\n" << runSummary(r, planned);
            const bool changed = r.done > 0 || f.bothKept || !f.left.empty();
            EXPECT_EQ(
                runSummary(r, planned)
                    .rfind(changed ? "Gotowe pliki: " + std::to_string(r.done) + " z 40; " : "Nic nie zmieniono.", 0),
                0u)
                << what << "\n"
                << runSummary(r, planned);
            for (const auto& n : listDir(dir.path()))
                ::unlink((dir / n).c_str());
        }
    }
}

// A run named by the rule over files in many folders: each counterpart lands beside its source
// and comes back to the same name, and what killed runs left in any of the folders goes first.
TEST_P(RunTest, ARunOverManyFoldersNamesEachCounterpartBesideItsSource)
{
    const std::vector<std::string> names = {"a", "b", "B"};
    std::vector<std::string> folders;
    RunList encrypt(CounterpartRule::AppendSuffix);
    for (int f = 0; f < 5; ++f) {
        folders.push_back(dir / ("f" + std::to_string(f)));
        ASSERT_EQ(::mkdir(folders.back().c_str(), 0755), 0);
        writeFile(folders.back() + "/.a.zak.morvel-tmp.ABC123", "left by a killed run"); // "a" is there
        for (const auto& n : names) {
            writeFile(folders.back() + "/" + n, folders.back() + n);
            encrypt.add(folders.back() + "/" + n);
        }
    }
    RunResult r = runTransforms(planRun(std::move(encrypt), PlanOptions{}), Key("pw"), {}, nullptr, tuning());
    ASSERT_FALSE(r.failure) << errorText(r);
    EXPECT_EQ(r.done, 15u);
    RunList decrypt(CounterpartRule::DropSuffix);
    for (const auto& folder : folders) {
        EXPECT_EQ(listDir(folder), (std::vector<std::string>{"B.zak", "a.zak", "b.zak"})) << folder;
        for (const auto& n : names) {
            EXPECT_EQ(readFile(folder + "/" + n + ".zak"), xored(folder + n, "pw"));
            decrypt.add(folder + "/" + n + ".zak");
        }
    }
    r = runTransforms(planRun(std::move(decrypt), PlanOptions{}), Key("pw"), {}, nullptr, tuning());
    ASSERT_FALSE(r.failure) << errorText(r);
    for (const auto& folder : folders) {
        EXPECT_EQ(listDir(folder), (std::vector<std::string>{"B", "a", "b"})) << folder;
        for (const auto& n : names)
            EXPECT_EQ(readFile(folder + "/" + n), folder + n);
    }
}

// In place a counterpart that cannot be taken back is the file itself, with the new password:
// the summary names those files and never calls them unchanged. The old files come back: where
// the file system can swap two names by the swap, elsewhere since the old file stepped aside
// under a name of its own instead of being renamed over.
TEST_F(RunFaults, AnInPlaceBatchThatFailsIsToldAsTheDiskStands)
{
    // One batch over two folders; the folder x cannot be made durable once its files are in place.
    const std::vector<std::string> names = {"x/a.zak", "x/b.zak", "y/c.zak"};
    ASSERT_EQ(::mkdir((dir / "x").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "y").c_str(), 0700), 0);
    std::vector<RunItem> planned;
    for (const auto& n : names)
        planned.push_back({dir / n, dir / n, {}});
    PlanOptions inPlace;
    inPlace.inPlace = true;
    for (const bool exchange : {true, false}) {
        const std::string what = exchange ? "with RENAME_EXCHANGE" : "without RENAME_EXCHANGE in x";
        for (const auto& n : names)
            writeFile(dir / n, xored("contents of " + n, "pw"));
        if (!exchange)
            faults::withoutNoReplace(dir / "x");
        faults::failFlushOf(dir / "x", EIO, 2); // the two temporaries pass, the folder fails
        const RunResult r = runTransforms(planRun(planned, inPlace), keyChange(Key("pw"), Key("nowe")), {}, nullptr,
                                          durability("fdatasync each"));
        faults::clear();
        ASSERT_TRUE(r.failure) << what;
        EXPECT_EQ(r.done, 0u) << what;
        EXPECT_EQ(listDir(dir / "x"), (std::vector<std::string>{"a.zak", "b.zak"})) << what << ": no temporary";
        EXPECT_EQ(listDir(dir / "y"), std::vector<std::string>{"c.zak"}) << what << ": no temporary";
        for (const auto& n : names)
            EXPECT_EQ(readFile(dir / n), xored("contents of " + n, "pw")) << what << ", " << n;
        EXPECT_EQ(runSummary(r, planned), "Nic nie zmieniono.") << what;
    }
}

// In place, each file replaces itself through its temporary: the same names, the new key's
// bytes (the key old XOR new turns the one into the other), no temporary, nothing held open.
TEST_P(RunTest, AnInPlaceRunRewritesEachFileUnderItsOwnName)
{
    const std::vector<std::string> names = {"a.zak", "b.zak", "c.zak"};
    std::vector<RunItem> items;
    for (const auto& n : names) {
        writeFile(dir / n, xored("contents of " + n, "pw"));
        items.push_back({dir / n, {}, {}});
    }
    PlanOptions inPlace;
    inPlace.inPlace = true;
    const RunPlan plan = planRun(items, inPlace);
    ASSERT_FALSE(plan.refused()) << test::errorText(plan.refusal);
    const RunResult r = runTransforms(plan, keyChange(Key("pw"), Key("nowe")), {}, nullptr, tuning());
    EXPECT_FALSE(r.failure) << errorText(r);
    EXPECT_EQ(r.done, 3u);
    EXPECT_EQ(listDir(dir.path()), names);
    for (const auto& n : names)
        EXPECT_EQ(readFile(dir / n), xored("contents of " + n, "nowe")) << n;
    EXPECT_EQ(openFilesIn(dir.path()), std::vector<std::string>{});

    // The same file twice would be read after it was replaced: refused.
    items.push_back({dir / "./a.zak", {}, {}});
    EXPECT_TRUE(planRun(items, inPlace).refused());
}
