// Runs on file systems other than the test folder's own: types given through the fault seam,
// and FUSE (bindfs, fusefat, exfat-fuse) mounted for real where the machine lets the test mount one.
#include "core/fs/DirectoryListing.h"
#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/run/Run.h"
#include "gui/CoreTexts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using namespace morvel;
using namespace morvel::test;

namespace {

std::vector<RunItem> encryptAll(const std::string& dir, const std::vector<std::string>& names)
{
    std::vector<RunItem> items;
    for (const auto& n : names)
        items.push_back({dir + "/" + n, dir + "/" + n + ".zak", {}});
    return items;
}

// The names in a folder served by FUSE. A file deleted while still open stands there as
// .fuse_hiddenNNNN until the server hears it is closed, a moment after the close itself: those
// are the server's, not ours.
std::vector<std::string> listFuseDir(const std::string& dir)
{
    std::vector<std::string> names = listDir(dir);
    std::erase_if(names, [](const std::string& n) { return n.starts_with(".fuse_hidden"); });
    return names;
}

std::vector<std::string> smallFiles(const std::string& dir, std::size_t n)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) {
        names.push_back("f" + std::to_string(100 + i));
        writeFile(dir + "/" + names.back(), "contents " + names.back());
    }
    return names;
}

// The folder `source` mounted again at a fresh folder by a FUSE program for the test's life.
class FuseMount {
public:
    explicit FuseMount(const std::string& source)
    {
        point_ = source + ".fuse";
        if (::mkdir(point_.c_str(), 0755) != 0)
            return;
        const std::string command = "bindfs --no-allow-other '" + source + "' '" + point_ + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
    }
    ~FuseMount()
    {
        if (mounted_)
            ::umount2(point_.c_str(), MNT_DETACH);
        ::rmdir(point_.c_str());
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& path() const { return point_; }

private:
    std::string point_;
    bool mounted_ = false;
};

class FileSystems : public ::testing::Test {
protected:
    void TearDown() override { faults::clear(); }
    TempDir dir;
};

} // namespace

TEST_F(FileSystems, ABatchIsMadeDurableWithCallsThatReachItsFileSystem)
{
    // 20 small files make one batch. Where syncfs is known to write the files, the batch costs
    // one syncfs; on FUSE, network and unknown file systems it never reaches the files, so
    // each gets its own fdatasync before any source goes.
    const struct {
        const char* name;
        long type;
        bool bySyncfs;
    } cases[] = {
        {"ext4", 0xEF53, true},      {"xfs", 0x58465342, true},      {"btrfs", 0x9123683E, true},
        {"tmpfs", 0x01021994, true}, {"fuse", 0x65735546, false},    {"nfs", 0x6969, false},
        {"cifs", 0xFF534D42, false}, {"unknown", 0x12345678, false},
    };
    RunTuning tuning;
    tuning.syncfsFrom = 16;
    for (const auto& c : cases) {
        const std::vector<std::string> names = smallFiles(dir.path(), 20);
        faults::clear();
        faults::fileSystemTypeOf(dir.path(), c.type);
        EXPECT_EQ(syncfsReachesFiles(openFolder(dir.path())), c.bySyncfs) << c.name;
        const RunResult r =
            runTransforms(planRun(encryptAll(dir.path(), names), PlanOptions{}), Key("pw"), {}, nullptr, tuning);
        const faults::FlushCounts counts = faults::flushCounts();
        EXPECT_FALSE(r.failure) << c.name << ": " << errorText(r.failure);
        EXPECT_EQ(r.done, names.size()) << c.name;
        EXPECT_EQ(counts.fileSystemSyncs, c.bySyncfs ? 1u : 0u) << c.name;
        EXPECT_EQ(counts.fileSyncs, c.bySyncfs ? 0u : names.size()) << c.name;
        for (const auto& n : names) {
            EXPECT_EQ(readFile(dir / (n + ".zak")), xored("contents " + n, "pw")) << c.name;
            ::unlink((dir / (n + ".zak")).c_str());
        }
        EXPECT_TRUE(listDir(dir.path()).empty()) << c.name;
    }
}

TEST_F(FileSystems, ABatchOnFuseGetsAnFdatasyncPerFile)
{
    const std::string real = dir / "real";
    ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
    const FuseMount fuse(real);
    if (!fuse.mounted())
        GTEST_SKIP() << "bindfs cannot mount here (no FUSE, or no permission to mount)";
    EXPECT_FALSE(syncfsReachesFiles(openFolder(fuse.path())));

    const std::vector<std::string> names = smallFiles(fuse.path(), 20);
    faults::clear();
    const RunResult r =
        runTransforms(planRun(encryptAll(fuse.path(), names), PlanOptions{}), Key("pw"), {}, nullptr, RunTuning{});
    EXPECT_FALSE(r.failure) << errorText(r.failure);
    EXPECT_EQ(r.done, names.size());
    EXPECT_EQ(faults::flushCounts().fileSystemSyncs, 0u);
    EXPECT_EQ(faults::flushCounts().fileSyncs, names.size());
    for (const auto& n : names)
        EXPECT_EQ(readFile(real + "/" + n + ".zak"), xored("contents " + n, "pw")) << n;
    EXPECT_EQ(listFuseDir(real).size(), names.size()); // the sources gone, no temporary left
}

TEST_F(FileSystems, APathWithNoRoomForItsTemporaryIsRefusedBeforeAnythingChanges)
{
    // The temporary ".NAME.morvel-tmp.XXXXXX" is 19 bytes longer than its destination: a
    // destination of 4,077 bytes or more fits PATH_MAX while its temporary does not.
    std::string deep = dir.path();
    while (deep.size() < 3900) { // leaves names shorter than the 200 bytes a temporary keeps
        deep += "/" + std::string(100, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    }
    writeFile(dir / "a", "first");
    for (const std::size_t destLength : {4076u, 4077u, 4091u}) {
        const std::string source = deep + "/" + std::string(destLength - deep.size() - 1 - 4, 'n');
        const std::string dest = source + ".zak";
        ASSERT_EQ(dest.size(), destLength);
        writeFile(source, "long");
        const std::vector<RunItem> items = {{dir / "a", dir / "a.zak", {}}, {source, dest, {}}};
        const RunPlan plan = planRun(items, PlanOptions{});
        const RunResult r = runTransforms(plan, Key("pw"), {}, nullptr, RunTuning{});
        if (destLength == 4076) {
            EXPECT_FALSE(r.failure) << errorText(r.failure);
            EXPECT_EQ(readFile(dest), xored("long", "pw"));
            ::unlink(dest.c_str());
            writeFile(dir / "a", "first");
            ::unlink((dir / "a.zak").c_str());
            continue;
        }
        ASSERT_TRUE(plan.refused()) << destLength;
        EXPECT_EQ(plan.refusal->index, 1u);
        EXPECT_EQ(plan.refusal->code, ErrorCode::InvalidFilename);
        EXPECT_NE(errorText(r.failure).find("„" + dest + "”"), std::string::npos) << errorText(r.failure);
        EXPECT_NE(errorText(r.failure).find("za długa"), std::string::npos) << errorText(r.failure);
        EXPECT_EQ(r.done, 0u);
        EXPECT_EQ(readFile(dir / "a"), "first");
        EXPECT_EQ(readFile(source), "long");
        EXPECT_FALSE(exists(dest));
        ::unlink(source.c_str());
    }
}

namespace {

// Deletes the temporaries in a folder when the run starts an item, as another program might.
struct DeleteTemporariesAt : RunObserver {
    std::string dir;
    std::size_t at = 0;
    void fileStarted(std::size_t i) override
    {
        if (i != at)
            return;
        for (const std::string& name : listDir(dir))
            if (name.find(".morvel-tmp.") != std::string::npos)
                ::unlink((dir + "/" + name).c_str());
    }
};

} // namespace

TEST_F(FileSystems, ATemporaryDeletedByAnotherProgramIsToldAsSuch)
{
    // a's temporary is written and waits for its batch when another program deletes it: the
    // run stops at a, saying that the temporary vanished and the source is unchanged; a is
    // not "not found", and b is untouched.
    for (const bool replacing : {false, true}) {
        writeFile(dir / "a", "plain a");
        writeFile(dir / "b", "plain b");
        if (replacing)
            writeFile(dir / "a.zak", "old");
        DeleteTemporariesAt deleter;
        deleter.dir = dir.path();
        deleter.at = 1;
        PlanOptions plan;
        plan.replaceExisting = true;
        const std::vector<RunItem> items = encryptAll(dir.path(), {"a", "b"});
        const RunResult r = runTransforms(planRun(items, plan), Key("pw"), {}, &deleter, RunTuning{});
        const std::string what = replacing ? "replacing" : "new";
        ASSERT_TRUE(r.failure) << what;
        EXPECT_EQ(r.failure->index, 0u) << what;
        EXPECT_FALSE(r.failure->code) << what;
        const std::string said = errorText(r.failure);
        EXPECT_NE(said.find("Plik tymczasowy „" + dir / ".a.zak.morvel-tmp."), std::string::npos) << said;
        EXPECT_NE(said.find("zniknął w czasie przebiegu"), std::string::npos) << said;
        EXPECT_NE(said.find("plik źródłowy jest bez zmian"), std::string::npos) << said;
        EXPECT_EQ(runSummary(r, items), "Nic nie zmieniono.") << what;
        EXPECT_EQ(readFile(dir / "a"), "plain a") << what;
        EXPECT_EQ(readFile(dir / "b"), "plain b") << what;
        EXPECT_EQ(exists(dir / "a.zak"), replacing) << what;
        EXPECT_FALSE(exists(dir / "b.zak")) << what;
        ::unlink((dir / "a.zak").c_str());
    }
}

TEST_F(FileSystems, DeletedSourcesAreMadeDurableBeforeTheyAreToldGone)
{
    // The folder of sub/b is flushed a second time after the batch's sources were deleted
    // (its fsync after the counterparts were put in place, then after the deletions; the one
    // syncfs goes to the test folder). When that last one fails, the deletions may not last a power loss: the run
    // stops and does not count the last item as done, whose source may come back.
    ::mkdir((dir / "sub").c_str(), 0755);
    writeFile(dir / "a", "small a");
    writeFile(dir / "sub/b", "small b");
    writeFile(dir / "c", "small c");
    faults::fileSystemTypeOf(dir.path(), 0xEF53);
    faults::failFlushOf("/sub", ENOSPC, 1);
    RunTuning tuning;
    tuning.syncfsFrom = 1;
    const std::vector<RunItem> items = {
        {dir / "a", dir / "a.zak", {}}, {dir / "sub/b", dir / "sub/b.zak", {}}, {dir / "c", dir / "c.zak", {}}};
    const RunResult r = runTransforms(planRun(items, PlanOptions{}), Key("pw"), {}, nullptr, tuning);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->text, "Disk full");
    EXPECT_EQ(r.failure->index, 2u);
    EXPECT_TRUE(r.failure->bothKept);
    EXPECT_EQ(r.done, 2u);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "c.zak", "sub"}));
    EXPECT_EQ(listDir(dir / "sub"), std::vector<std::string>{"b.zak"});
}

namespace {

// A FAT or exFAT image, mounted by the kernel where it has the driver, through FUSE (fusefat,
// exfat-fuse) otherwise: USB sticks and SD cards, whichever way this machine reaches them.
class FatMount {
public:
    enum class Through { AnyDriver, Fuse };
    FatMount(const std::string& dir, const std::string& type, Through through = Through::AnyDriver)
        : image_(dir + "/" + type + ".img")
        , point_(dir + "/" + type)
    {
        const std::string image = "'" + image_ + "'";
        const std::string point = "'" + point_ + "'";
        const std::string mkfs = type == "vfat" ? "mkfs.vfat" : "mkfs.exfat";
        if (std::system(
                ("truncate -s 32M " + image + " && " + mkfs + " " + image + " >/dev/null 2>&1 && mkdir " + point)
                    .c_str()) != 0)
            return;
        if (through == Through::AnyDriver &&
            std::system(("mount -t " + type + " -o loop " + image + " " + point + " >/dev/null 2>&1").c_str()) == 0) {
            how_ = "the kernel's " + type;
        } else if (type == "vfat") {
            if (std::system(("fusefat -o rw+ " + image + " " + point + " >/dev/null 2>&1").c_str()) == 0)
                how_ = "fusefat (FUSE)";
        } else if (std::system(("losetup -f --show " + image + " >" + image + ".loop 2>/dev/null").c_str()) == 0) {
            loop_ = readFile(image_ + ".loop");
            loop_.erase(loop_.find_last_not_of('\n') + 1);
            mountExfatFuse();
        }
    }
    ~FatMount()
    {
        if (mounted())
            ::umount2(point_.c_str(), MNT_DETACH);
        if (!loop_.empty())
            std::system(("losetup -d '" + loop_ + "' 2>/dev/null").c_str());
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;
    bool mounted() const { return !how_.empty(); }
    const std::string& how() const { return how_; }
    const std::string& path() const { return point_; }

    // Kills the FUSE server with SIGKILL, as a crash would, and takes the dead mount away. What
    // the image holds is what the server had written to it by then.
    bool crash()
    {
        const pid_t server = serverPid();
        if (server <= 0)
            return false;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, server, 0));
        if (pidfd < 0 || ::kill(server, SIGKILL) != 0)
            return false;
        pollfd gone{pidfd, POLLIN, 0};
        const bool died = ::poll(&gone, 1, 10000) == 1;
        ::close(pidfd);
        if (!died || ::umount2(point_.c_str(), MNT_DETACH) != 0)
            return false;
        how_.clear();
        return true;
    }
    // Mounts the image again, after crash().
    bool remount()
    {
        mountExfatFuse();
        return mounted();
    }

private:
    void mountExfatFuse()
    {
        if (std::system(("mount.exfat-fuse '" + loop_ + "' '" + point_ + "' >/dev/null 2>&1").c_str()) == 0)
            how_ = "exfat-fuse (FUSE)";
    }
    // The FUSE server serving the mount: the process whose command line names its folder.
    pid_t serverPid() const
    {
        for (const std::string& entry : listDir("/proc")) {
            if (entry.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::string line;
            try {
                line = readFile("/proc/" + entry + "/cmdline");
            } catch (...) {
                continue; // gone meanwhile
            }
            std::vector<std::string> args;
            for (std::size_t at = 0; at < line.size();) {
                const std::size_t end = std::min(line.find('\0', at), line.size());
                args.push_back(line.substr(at, end - at));
                at = end + 1;
            }
            if (!args.empty() && args[0].find("exfat") != std::string::npos &&
                std::find(args.begin(), args.end(), point_) != args.end())
                return static_cast<pid_t>(std::stol(entry));
        }
        return -1;
    }

    std::string image_;
    std::string point_;
    std::string loop_;
    std::string how_; // empty: not mounted
};

class FatFileSystems : public ::testing::TestWithParam<const char*> {
protected:
    TempDir dir;
};

// Creates a file when the run starts an item, as another program might.
struct CreateAt : RunObserver {
    std::string path;
    std::size_t at = 0;
    void fileStarted(std::size_t i) override
    {
        if (i == at)
            writeFile(path, "another program's");
    }
};

} // namespace

TEST_F(FileSystems, WithoutNoReplaceRenamesOrLinksNothingThatAppearedIsReplaced)
{
    // As on FAT: renameat2 cannot refuse to replace and there are no hard links. The run
    // still works, and a destination that appears while the batch waits is left alone.
    faults::withoutNoReplace(dir.path());
    writeFile(dir / "a", "plain a");
    writeFile(dir / "b", "plain b");
    RunResult r =
        runTransforms(planRun(encryptAll(dir.path(), {"a", "b"}), PlanOptions{}), Key("pw"), {}, nullptr, RunTuning{});
    EXPECT_FALSE(r.failure) << errorText(r.failure);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b.zak"}));
    EXPECT_EQ(readFile(dir / "a.zak"), xored("plain a", "pw"));

    writeFile(dir / "c", "plain c");
    CreateAt other;
    other.path = dir / "c.zak";
    other.at = 0;
    r = runTransforms(planRun(encryptAll(dir.path(), {"c"}), PlanOptions{}), Key("pw"), {}, &other, RunTuning{});
    EXPECT_NE(errorText(r.failure).find("pojawił się"), std::string::npos) << errorText(r.failure);
    EXPECT_EQ(readFile(dir / "c.zak"), "another program's");
    EXPECT_EQ(readFile(dir / "c"), "plain c");
}

INSTANTIATE_TEST_SUITE_P(Types, FatFileSystems, ::testing::Values("vfat", "exfat"));

TEST_P(FatFileSystems, ARoundTripWorksTimesKeepTheirGrainAndNamesDifferingInCaseAreOneFile)
{
    const FatMount fat(dir.path(), GetParam());
    if (!fat.mounted())
        GTEST_SKIP() << "cannot mount a " << GetParam() << " image here (no driver in the kernel, no FUSE one, or no "
                     << "loop device)";
    SCOPED_TRACE(fat.how());
    const std::string plain = randomBytes(100000, 7);
    const std::string file = fat.path() + "/a.txt";
    writeFile(file, plain);
    // An odd second: FAT keeps times in steps of two, and the counterpart gets what the file has.
    const timespec times[2] = {{1700000001, 0}, {1700000001, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    RunResult r =
        runTransforms(planRun(encryptAll(fat.path(), {"a.txt"}), PlanOptions{}), Key("pw"), {}, nullptr, RunTuning{});
    ASSERT_FALSE(r.failure) << errorText(r.failure);
    EXPECT_EQ(listFuseDir(fat.path()), std::vector<std::string>{"a.txt.zak"});
    struct stat encrypted;
    ASSERT_EQ(::stat((file + ".zak").c_str(), &encrypted), 0);
    EXPECT_EQ(encrypted.st_mtim.tv_sec, before.st_mtim.tv_sec);
    const std::vector<RunItem> back = {{file + ".zak", file, {}}};
    r = runTransforms(planRun(back, PlanOptions{}), Key("pw"), {}, nullptr, RunTuning{});
    ASSERT_FALSE(r.failure) << errorText(r.failure);
    EXPECT_TRUE(readFile(file) == plain);
    EXPECT_EQ(listFuseDir(fat.path()), std::vector<std::string>{"a.txt"});

    // A.TXT.zak is a.txt.zak's name here: an existing destination, never lost.
    writeFile(fat.path() + "/A.TXT.zak", "older");
    PlanOptions noReplace;
    noReplace.replaceExisting = false;
    const RunPlan refused = planRun(encryptAll(fat.path(), {"a.txt"}), noReplace);
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.refusal->code, ErrorCode::AlreadyExists);
    EXPECT_EQ(readFile(fat.path() + "/A.TXT.zak"), "older");

    // Replacing it is what the window does: the file under its other spelling is the one replaced.
    r = runTransforms(planRun(encryptAll(fat.path(), {"a.txt"}), PlanOptions{}), Key("pw"), {}, nullptr, RunTuning{});
    ASSERT_FALSE(r.failure) << errorText(r.failure);
    ASSERT_EQ(listFuseDir(fat.path()).size(), 1u);
    EXPECT_TRUE(readFile(fat.path() + "/a.txt.zak") == xored(plain, "pw"));

    // Two spellings of one name are one file here, refused as one before anything changes.
    const RunPlan twice = planRun(encryptAll(fat.path(), {"a.txt.zak", "A.TXT.ZAK"}), PlanOptions{});
    ASSERT_TRUE(twice.refused());
    EXPECT_NE(errorText(twice.refusal).find("to ten sam plik"), std::string::npos) << errorText(twice.refusal);
    EXPECT_TRUE(readFile(fat.path() + "/a.txt.zak") == xored(plain, "pw"));
}

TEST_F(FileSystems, ASparseFileComesBackSparse)
{
    // 16 MiB with 4 KiB of data in the middle; its .zak is whole (a hole XOR the key is the
    // key), and decrypting it writes the zero blocks back as holes, ending in one.
    const std::string plain = dir / "sparse";
    const off_t length = 16 << 20;
    {
        File f;
        f.adopt(plain, ::open(plain.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        const std::string data = randomBytes(4096, 9);
        ASSERT_EQ(::pwrite(f.handle(), data.data(), data.size(), 8 << 20), 4096);
        ASSERT_EQ(::ftruncate(f.handle(), length), 0);
    }
    const std::string before = readFile(plain);
    RunResult r =
        runTransforms(planRun(encryptAll(dir.path(), {"sparse"}), PlanOptions{}), Key("pw"), {}, nullptr, RunTuning{});
    ASSERT_FALSE(r.failure) << errorText(r.failure);
    const std::vector<RunItem> back = {{plain + ".zak", plain, {}}};
    r = runTransforms(planRun(back, PlanOptions{}), Key("pw"), {}, nullptr, RunTuning{});
    ASSERT_FALSE(r.failure) << errorText(r.failure);
    struct stat st;
    ASSERT_EQ(::stat(plain.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, length);
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "allocated " << st.st_blocks * 512 << " bytes";
    EXPECT_TRUE(readFile(plain) == before);
}

// rekey on exFAT, which has no exchange of names, swaps the new version in with two renames. The
// FUSE server killed at any point of the swap leaves a folder that the next one to come (the
// window listing it) brings back to one whole version under the file's own name: the old password
// or the new one, never the data only under a temporary's name, and no temporary that may be the
// only copy removed.
TEST_F(FileSystems, ARewriteOnExfatKilledInsideTheSwapLeavesOneWholeVersionUnderItsName)
{
    const struct {
        const char* name;
        faults::Step step;
        const char* password; // what the file holds afterwards; empty: either
    } points[] = {
        {"before the old file steps aside", faults::Step::PutInPlace, "old"},
        {"between the two renames", faults::Step::TakeName, ""},
        {"after both, before the old file is removed", faults::Step::DropReplaced, "new"},
    };
    const std::string plain = randomBytes(300000, 11);
    for (const auto& point : points) {
        SCOPED_TRACE(point.name);
        TempDir here;
        FatMount fat(here.path(), "exfat", FatMount::Through::Fuse);
        if (!fat.mounted())
            GTEST_SKIP() << "cannot mount an exFAT image through exfat-fuse here (no /dev/fuse, no loop device, not "
                         << "root, or no exfat-fuse)";
        const std::string file = fat.path() + "/f.zak";
        writeFile(file, xored(plain, "old"));
        {
            File durable; // the file as a crash finds it: on the image, not only in the server
            durable.adopt(file, ::open(file.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::fsync(durable.handle()), 0);
        }
        bool killed = false;
        faults::beforeStep(point.step, [&] { killed = fat.crash(); });
        RunList items(CounterpartRule::AppendSuffix);
        items.add(file);
        PlanOptions planning;
        planning.inPlace = true;
        const RunResult r =
            runTransforms(planRun(std::move(items), planning), keyChange(Key("old"), Key("new")), RunOptions{});
        faults::clear();
        ASSERT_TRUE(killed) << "the server was not found or did not die";
        ASSERT_TRUE(fat.remount());

        listFileNamesCleaned(fat.path());
        EXPECT_EQ(listFuseDir(fat.path()), std::vector<std::string>{"f.zak"}) << errorText(r.failure);
        const std::string now = readFile(file);
        const bool old = now == xored(plain, "old");
        const bool renewed = now == xored(plain, "new");
        EXPECT_TRUE(old || renewed) << "neither whole version under the name";
        if (*point.password) {
            EXPECT_EQ(std::string(old ? "old" : "new"), point.password);
        }
    }
}
