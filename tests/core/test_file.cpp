/*
 * Exercises file access in a real temporary folder, from opening, block reads and writes to
 * renames, moves and existence checks, then path splitting and the deferred closing of files.
 * Failures are checked through ioCodeOf, which gives the code number of the error a call throws: 2
 * for a missing file, 3 for a missing folder, 5 for refused access, 183 for a name already taken.
 * Only the full disk is imitated, through the faults functions.
 */
#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Folder.h"
#include "core/fs/Paths.h"
#include "core/run/ClosingPool.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

class FileIo : public ::testing::Test {
protected:
    // Faults are set through free functions and outlive the fixture, so one left behind could
    // reach the next test. gtest calls TearDown even after a failed ASSERT.
    void TearDown() override { faults::clear(); }
    TempDir dir;
};

} // namespace

TEST_F(FileIo, NamesAreMatchedExactly)
{
    writeFile(dir / "report.txt", "r");
    writeFile(dir / "Both.txt", "upper");
    writeFile(dir / "both.txt", "lower");
    EXPECT_TRUE(fileExists(dir / "report.txt"));
    EXPECT_FALSE(fileExists(dir / "REPORT.TXT")) << "two spellings are two files";
    EXPECT_EQ(ioCodeOf([&] { File(dir / "REPORT.TXT").openForReadingAndWriting(); }), 2);

    File(dir / "both.txt").remove();
    EXPECT_EQ(readFile(dir / "Both.txt"), "upper") << "the other spelling is another file";

    ::mkdir((dir / "Sub").c_str(), 0755);
    EXPECT_EQ(ioCodeOf([&] { changeDir(dir / "sub"); }), 3);
    moveFile(dir / "report.txt", dir / "REPORT.TXT");
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"Both.txt", "REPORT.TXT", "Sub"}));
}

TEST_F(FileIo, NamesThatAreNotUtf8StillWork)
{
    // 0xBF can only continue a UTF-8 sequence, never start one, so this name is invalid from its
    // first byte and works only if names pass through as raw bytes.
    const std::string name = "\xBF\xF3\xB3w.txt"; // żółw.txt in Windows-1250
    writeFile(dir / name, "turtle");
    EXPECT_TRUE(fileExists(dir / name));
    File f(dir / name);
    f.openForReadingAndWriting();
    char buf[16];
    EXPECT_EQ(f.readBlock(buf, sizeof buf), 6u);
    f.close();
    f.remove();
    EXPECT_FALSE(exists(dir / name));
}

TEST_F(FileIo, OpenRefusesReadOnlyAndMissingFiles)
{
    writeFile(dir / "ro.txt", "x");
    makeReadOnly(dir / "ro.txt");
    File ro(dir / "ro.txt");
    // Root passes the kernel's permission check on a read-only file, so the refusal cannot rest on
    // open failing; the file's mode has to be looked at.
    EXPECT_EQ(ioCodeOf([&] { ro.openForReadingAndWriting(); }), 5) << "refused even for root";
    // The refusal has to come before any truncation, or the content checked next would be gone.
    EXPECT_EQ(ioCodeOf([&] { ro.create(); }), 5);
    EXPECT_EQ(readFile(dir / "ro.txt"), "x");
    ro.openForReading();
    ro.close();

    File missing(dir / "missing.txt");
    EXPECT_EQ(ioCodeOf([&] { missing.openForReadingAndWriting(); }), 2);
    File inMissingDir(dir / "nodir/new.txt");
    // The system reports ENOENT both here and for the missing file above, and ENOENT alone maps to
    // 2, so the missing folder has to be told apart separately.
    EXPECT_EQ(ioCodeOf([&] { inMissingDir.create(); }), 3);
    File aDir(dir.path());
    EXPECT_EQ(ioCodeOf([&] { aDir.openForReadingAndWriting(); }), 5);
}

TEST_F(FileIo, BlockReadAndWriteReportTheirCounts)
{
    File f(dir / "new.bin");
    f.create();
    EXPECT_EQ(f.writeBlock("abcdef", 6), 6u);
    f.close();
    f.openForReadingAndWriting();
    char buf[4];
    // Six bytes read through a 4-byte buffer come as 4, then 2, then 0; a short count is no error,
    // and 0 marks the end.
    EXPECT_EQ(f.readBlock(buf, 4), 4u);
    EXPECT_EQ(f.readBlock(buf, 4), 2u);
    EXPECT_EQ(f.readBlock(buf, 4), 0u);
    f.close();
    f.create();
    f.close();
    EXPECT_EQ(readFile(dir / "new.bin"), "") << "create empties an existing file";
}

TEST_F(FileIo, TheFaultSeamFailsAWritePartWay)
{
    File f(dir / "full.bin");
    f.create();
    // Three bytes still get through, so writing six returns 3 and the error waits for the next
    // call, where ENOSPC becomes 101.
    faults::failWritesAfter(3, ENOSPC);
    EXPECT_EQ(f.writeBlock("abcdef", 6), 3u) << "the short count comes first";
    EXPECT_EQ(ioCodeOf([&] { f.writeBlock("gh", 2); }), 101);
}

TEST_F(FileIo, RenameNeverReplaces)
{
    writeFile(dir / "a.txt", "A");
    writeFile(dir / "b.txt", "B");
    File a(dir / "a.txt");
    // A plain rename(2) would silently replace b.txt.
    EXPECT_EQ(ioCodeOf([&] { a.rename(dir / "b.txt"); }), 183);
    EXPECT_EQ(readFile(dir / "a.txt"), "A");
    EXPECT_EQ(readFile(dir / "b.txt"), "B");
    EXPECT_EQ(ioCodeOf([&] { a.rename(dir / "nodir/c.txt"); }), 3);
    EXPECT_EQ(ioCodeOf([&] { File(dir / "gone.txt").rename(dir / "c.txt"); }), 2);

    a.rename(dir / "c.txt");
    EXPECT_EQ(readFile(dir / "c.txt"), "A");
    EXPECT_FALSE(exists(dir / "a.txt"));

    File c(dir / "c.txt");
    c.rename(dir / "C.TXT"); // another spelling is another name
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"C.TXT", "b.txt"}));
}

TEST_F(FileIo, MoveAcrossFileSystemsCopiesThenRemoves)
{
    struct stat a, b;
    // With equal st_dev a rename would do, and the copying path would go untested.
    if (::stat("/dev/shm", &b) != 0 || ::stat(dir.path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    TempDir other; // on the same file system as dir; the target lies on /dev/shm
    const std::string target = "/dev/shm/morvel-move-" + std::to_string(::getpid());
    writeFile(dir / "m.bin", randomBytes(1 << 20));
    moveFile(dir / "m.bin", target);
    EXPECT_FALSE(exists(dir / "m.bin"));
    EXPECT_EQ(readFile(target), randomBytes(1 << 20));
    writeFile(dir / "n.bin", "n");
    EXPECT_EQ(ioCodeOf([&] { moveFile(dir / "n.bin", target); }), 183);
    EXPECT_EQ(readFile(dir / "n.bin"), "n");
    ::unlink(target.c_str());
}

TEST_F(FileIo, ExistenceDirectoriesAndArchiveOnly)
{
    writeFile(dir / "f", "");
    EXPECT_TRUE(fileExists(dir / "f"));
    EXPECT_FALSE(fileExists(dir / "F"));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(fileExists(dir / "nothing"));

    makeReadOnly(dir / "f");
    const auto folder = Folder::open(dir.path());
    setArchiveOnly(*folder, "f");
    EXPECT_EQ(modeOf(dir / "f"), 0644u);
    setArchiveOnly(*folder, "nothing"); // ignored

    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const std::string before = currentDir();
    changeDir(dir.path());
    EXPECT_EQ(currentDir(), dir.path());
    EXPECT_EQ(ioCodeOf([&] { changeDir(dir / "gone"); }), 3);
    changeDir(before);
}

TEST(Paths, JoinAndSplit)
{
    EXPECT_EQ(joinPath("/", "a"), "/a");
    EXPECT_EQ(joinPath("/tmp", "a"), "/tmp/a");
    EXPECT_EQ(joinPath("", "a"), "a");
    // The root keeps its slash and a bare name gives '.', so neither result is an empty path.
    EXPECT_EQ(dirName("/a"), "/");
    EXPECT_EQ(dirName("a"), ".");
    EXPECT_EQ(dirName("/x/y/a"), "/x/y");
    EXPECT_EQ(baseName("/x/y/a"), "a");
}

// Deleted files held open, as a run holds its sources: each must be closed, and with it freed,
// by wait() or at the latest when the pool ends; with no threads, at once.
TEST(ClosingPool, EveryFileHandedOverIsClosed)
{
    for (const std::size_t threads : {0u, 1u, 4u, 16u}) {
        for (const bool waitFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << (waitFirst ? "wait" : "end"));
            TempDir dir;
            std::vector<int> fds;
            {
                // The inner block ends the pool's life, so the checks after it see what its
                // destructor has closed.
                ClosingPool pool(threads);
                for (int i = 0; i < 40; ++i) {
                    const std::string name = dir / std::to_string(i);
                    writeFile(name, "x");
                    File f;
                    // adopt hands the descriptor to f. Once the name is removed, the open
                    // descriptor is all that keeps the file's data, so a forgotten close would
                    // hold on to the disk space.
                    f.adopt(name, ::open(name.c_str(), O_RDONLY | O_CLOEXEC));
                    ASSERT_TRUE(f.isOpen());
                    fds.push_back(f.handle());
                    removeFile(name);
                    pool.close(std::move(f));
                    EXPECT_FALSE(f.isOpen());
                    if (threads == 0) {
                        EXPECT_TRUE(openFilesIn(dir.path()).empty());
                    }
                }
                if (waitFirst) {
                    pool.wait();
                    EXPECT_TRUE(openFilesIn(dir.path()).empty());
                }
            }
            EXPECT_TRUE(openFilesIn(dir.path()).empty());
            // F_GETFD gives -1 on a closed descriptor. Numbers freed early may be handed out
            // again, so the list can hold duplicates, which changes nothing once all files are
            // closed.
            for (const int fd : fds)
                EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
        }
    }
}
