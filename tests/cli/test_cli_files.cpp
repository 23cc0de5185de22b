// morvel-zak works on exactly the files it is given and never destroys another: names that
// differ in case, files that are not regular, other runs, other programs changing files
// while it works, permissions, and what a killed run leaves.
#include "cli/CliFixture.h"
#include "core/run/Transform.h"

#include <sys/file.h>
#include <sys/sysmacros.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Fixture for runs caught half-way. `startStopping` halts the program at a known block, the test
// changes a file or kills it, then resumes or reaps it. `big` spans three blocks, so a stop after
// block 1 still leaves two to go.
class CliFiles : public CliTest {
protected:
    // Starts the program that stops itself after block `block`, and waits until it has.
    std::unique_ptr<Spawned> startStopping(const std::vector<std::string>& args, int block)
    {
        // The streams are files in `io`, not in `dir`, because the tests compare the whole
        // contents of `dir` and a stray file there would fail them.
        writeFile(io / "stdin", "");
        auto process =
            std::make_unique<Spawned>(args, dir.path(), io / "stdin", io / "stdout", io / "stderr", kZakStopping,
                                      std::vector<std::string>{"MORVEL_STOP_AFTER_BLOCK=" + std::to_string(block)});
        // EXPECT rather than ASSERT: a gtest ASSERT returns without a value, which a function with
        // a result cannot do. A failed wait therefore still hands the process back.
        EXPECT_TRUE(process->waitUntilStopped()) << readFile(io / "stderr");
        return process;
    }
    // The file ends in a newline, yet the tests expect bytes made with "klucz" alone: the line's
    // end is not part of the password.
    std::string pw() { return passwordFile("klucz\n"); }
    const std::string big = randomBytes(3 * kTransformBlock, 7);
};

// Holds an advisory lock on a file the way another run does.
class HeldByAnotherRun {
public:
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile; an inherited one would
    // share this lock and could keep it alive after the destructor.
    explicit HeldByAnotherRun(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // LOCK_NB makes a lock that is already taken fail the test at once instead of hanging it.
        // A failed open shows up here too, as flock refuses the descriptor -1.
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the only descriptor releases the lock, so the braces around an object of this class
    // set how long the file is held.
    ~HeldByAnotherRun() { ::close(fd_); }

private:
    int fd_;
};

} // namespace

TEST_F(CliFiles, NamesThatDifferInCaseAreTwoFiles)
{
    writeFile(dir / "a.txt", "lower");
    writeFile(dir / "A.TXT", "upper");
    const Outcome o = zak({"encrypt", "--force", "--password-file", pw(), "A.TXT", "a.txt"});
    ASSERT_EQ(o.code, 0) << o.err;
    // The two contents differ, so a swap of the files would show as well as a loss. The exact map
    // also requires both sources to be gone.
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"A.TXT.zak", xored("upper", "klucz")},
                                                                        {"a.txt.zak", xored("lower", "klucz")}}));
}

TEST_F(CliFiles, TheSameFileTwiceOrAFileTheRunMakesIsRefusedBeforeAnythingChanges)
{
    writeFile(dir / "a", "plain");
    writeFile(dir / "a.zak", xored("older", "klucz"));
    // One file is spelled in two ways ("a" and "./a", a relative and an absolute path), or one
    // entry's destination is another entry. "a" would become "a.zak", so naming both clashes in
    // either order, and --force does not lift that.
    const struct {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{"encrypt", "a"}, "„a.zak” już istnieje"},
        {{"encrypt", "--force", "a", "./a"}, "to ten sam plik"},
        {{"encrypt", "--force", "a", "a.zak"}, "drugi powstałby z pierwszego"},
        {{"encrypt", "--force", "a.zak", "a"}, "plik docelowy drugiego jest plikiem źródłowym pierwszego"},
        {{"decrypt", "--force", "a.zak", dir / "a.zak"}, "to ten sam plik"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The password option goes right after the command: "encrypt --force a ./a" becomes
        // "encrypt --password-file P --force a ./a".
        args.insert(args.begin() + 1, {"--password-file", pw()});
        const Outcome o = zak(args);
        EXPECT_EQ(o.code, 1) << o.err;
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("Nic nie zmieniono."), std::string::npos) << o.err;
        // Checked after every case, and also what lets the next one start from the same two files
        // without setting them up again.
        EXPECT_EQ(snapshot(dir.path()),
                  (std::map<std::string, std::string>{{"a", "plain"}, {"a.zak", xored("older", "klucz")}}));
    }
}

TEST_F(CliFiles, OnlyRegularFilesAreReadAndNothingBlocks)
{
    writeFile(dir / "plain", "p");
    // Opening a FIFO for reading waits for a writer, and there is none here: a run that opened it
    // the plain way would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
    ::mkdir((dir / "folder").c_str(), 0755);
    // Making a device node takes root, so that case is added only then.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::mknod((dir / "nul").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    struct Case {
        const char* name;
        const char* why;
    };
    std::vector<Case> cases = {
        {"fifo", "potokiem (FIFO)"}, {"link", "dowiązaniem symbolicznym do „plain”"}, {"folder", "katalogiem"}};
    if (root)
        cases.push_back({"nul", "urządzeniem"});
    for (const Case& c : cases) {
        // "plain" is a good file and comes first, so finding it untouched shows that one bad name
        // refuses the run before the files ahead of it are processed.
        const Outcome o = zak({"encrypt", "--password-file", pw(), "plain", c.name});
        EXPECT_EQ(o.code, 1) << c.name;
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
        EXPECT_EQ(readFile(dir / "plain"), "p");
        EXPECT_FALSE(exists(dir / (std::string(c.name) + ".zak")));
    }
    struct stat st;
    // lstat looks at the entry itself, so this proves the FIFO was neither removed nor replaced by
    // a regular file.
    EXPECT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (root) {
        EXPECT_EQ(::lstat((dir / "nul").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node stays";
    }
}

TEST_F(CliFiles, EncryptionRefusesAFileWithOtherHardLinksDecryptionTakesIt)
{
    writeFile(dir / "a", "plain");
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "other name").c_str()), 0);
    // Encrypting one name would leave the plain bytes readable under the other, hence the refusal.
    // Decrypting has no such leak: the other name merely stays encrypted.
    Outcome o = zak({"encrypt", "--password-file", pw(), "a"});
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("ma jeszcze 1 inne dowiązanie twarde"), std::string::npos) << o.err;
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a", "plain"}, {"other name", "plain"}}));

    writeFile(dir / "b.zak", xored("secret", "klucz"));
    ASSERT_EQ(::link((dir / "b.zak").c_str(), (dir / "copy.zak").c_str()), 0);
    o = zak({"decrypt", "--password-file", pw(), "b.zak"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(readFile(dir / "b"), "secret");
    // The second name still holds the encrypted bytes, so the result was not written into the
    // inode both names share.
    EXPECT_EQ(readFile(dir / "copy.zak"), xored("secret", "klucz"));
}

TEST_F(CliFiles, AFileAnotherRunHoldsIsRefusedWithoutWaiting)
{
    writeFile(dir / "a", "plain");
    {
        HeldByAnotherRun held(dir / "a");
        const Outcome o = zak({"encrypt", "--password-file", pw(), "a"});
        EXPECT_EQ(o.code, 1);
        EXPECT_NE(o.err.find("inny przebieg"), std::string::npos) << o.err;
        EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a", "plain"}}));
    }
    // The destination to be replaced is another run's source: it stays.
    writeFile(dir / "a.zak", xored("older", "klucz"));
    {
        // The lock is on "a", which this run would only write, not read. --force allows replacing
        // an existing file, but not one in use by another run.
        HeldByAnotherRun held(dir / "a");
        const Outcome o = zak({"decrypt", "--force", "--password-file", pw(), "a.zak"});
        EXPECT_EQ(o.code, 1);
        EXPECT_NE(o.err.find("inny przebieg"), std::string::npos) << o.err;
        EXPECT_EQ(snapshot(dir.path()),
                  (std::map<std::string, std::string>{{"a", "plain"}, {"a.zak", xored("older", "klucz")}}));
    }
}

TEST_F(CliFiles, ADestinationThatAppearsDuringTheRunIsNeverReplaced)
{
    writeFile(dir / "b", big);
    // The run has already begun on "b" when "b.zak" appears, so a check made only at the start
    // would miss it.
    auto process = startStopping({"encrypt", "--password-file", pw(), "b"}, 1);
    writeFile(dir / "b.zak", "another program's file");
    process->resume();
    EXPECT_EQ(process->wait(), 1);
    const std::string err = readFile(io / "stderr");
    EXPECT_NE(err.find("pojawił się"), std::string::npos) << err;
    // EXPECT_TRUE on a comparison, since EXPECT_EQ would print the random bytes of `big` on
    // failure. The exact map also proves that no temporary is left.
    EXPECT_TRUE(snapshot(dir.path()) ==
                (std::map<std::string, std::string>{{"b", big}, {"b.zak", "another program's file"}}))
        << "the folder holds other files";
}

TEST_F(CliFiles, AFileWrittenToWhileItIsReadIsKept)
{
    writeFile(dir / "b", big);
    auto process = startStopping({"encrypt", "--password-file", pw(), "b"}, 1);
    {
        // Append mode leaves the bytes already read as they were and only makes the file longer,
        // so the change lies beyond the block the run has finished.
        std::FILE* f = std::fopen((dir / "b").c_str(), "ab");
        std::fputs("appended", f);
        std::fclose(f);
    }
    process->resume();
    EXPECT_EQ(process->wait(), 1);
    const std::string err = readFile(io / "stderr");
    EXPECT_NE(err.find("zmienił się w czasie przebiegu"), std::string::npos) << err;
    EXPECT_TRUE(snapshot(dir.path()) == (std::map<std::string, std::string>{{"b", big + "appended"}}))
        << "the folder holds other files";
}

TEST_F(CliFiles, AKilledRunLeavesATemporaryThatTheNextRunRemoves)
{
    writeFile(dir / "b", big);
    auto process = startStopping({"encrypt", "--password-file", pw(), "b"}, 1);
    ::kill(process->pid(), SIGKILL);
    // Reaping the process first makes sure it is gone before the folder is listed.
    process->wait();
    const auto left = listDir(dir.path());
    ASSERT_EQ(left.size(), 2u);
    // Index 0 relies on `listDir` giving the temporary's name before "b"; the size check above
    // keeps the access in range.
    EXPECT_TRUE(isTemporaryName(left[0])) << left[0];
    EXPECT_TRUE(readFile(dir / "b") == big);

    const Outcome o = zak({"encrypt", "--password-file", pw(), "b"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(snapshot(dir.path()) == (std::map<std::string, std::string>{{"b.zak", xored(big, "klucz")}}))
        << "the folder holds other files";
}

TEST_F(CliFiles, ACounterpartIsNeverReadableByMorePeople)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to play other users";
    // As root: owner, group and mode are the source's.
    writeFile(dir / "a", "plain");
    ASSERT_EQ(::chown((dir / "a").c_str(), 4242, 4243), 0);
    // The mode is set after the owner because Linux can clear set-id bits on chown. Of 06640 the
    // counterpart should keep just 0640.
    ASSERT_EQ(::chmod((dir / "a").c_str(), 06640), 0);
    Outcome o = zak({"encrypt", "--password-file", pw(), "a"});
    ASSERT_EQ(o.code, 0) << o.err;
    struct stat st;
    ASSERT_EQ(::stat((dir / "a.zak").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4243u);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "no set-id bits";

    // A user in the file's group keeps the group; a group they are not in is dropped, and
    // with it every right of group and others.
    if (::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "setpriv (util-linux) is missing";
    // The user must own the folder to create the counterparts in it and remove the sources.
    ASSERT_EQ(::chown(dir.path().c_str(), 4242, 4242), 0);
    writeFile(dir / "g", "group");
    writeFile(dir / "x", "other");
    ASSERT_EQ(::chown((dir / "g").c_str(), 4242, 4243), 0);
    ASSERT_EQ(::chown((dir / "x").c_str(), 4242, 4244), 0);
    ::chmod((dir / "g").c_str(), 0640);
    ::chmod((dir / "x").c_str(), 0644);
    // The path is kept because the file's mode is opened up next: user 4242 must be able to enter
    // `io` and read the password there.
    const std::string password = pw();
    ::chmod(io.path().c_str(), 0755);
    ::chmod(password.c_str(), 0644);
    writeFile(io / "stdin", "");
    // setpriv runs what follows "--" as user 4242 with 4243 as the one supplementary group, so the
    // group of "g" can be kept and that of "x", 4244, cannot.
    Spawned user(
        {"--reuid=4242", "--regid=4242", "--groups=4243", "--", kZak, "encrypt", "--password-file", password, "g", "x"},
        dir.path(), io / "stdin", io / "stdout", io / "stderr", "/usr/bin/setpriv");
    ASSERT_EQ(user.wait(), 0) << readFile(io / "stderr");
    ASSERT_EQ(::stat((dir / "g.zak").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 4243u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat((dir / "x.zak").c_str(), &st), 0);
    EXPECT_NE(st.st_gid, 4244u);
    // The source had 0644; with its group lost, the read rights of group and others go too, which
    // leaves 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A refused run says why in the user's language, naming the files as it names them.
TEST_F(CliTest, ARefusalIsToldInTheUsersLanguage)
{
    writeFile(dir / "a", "plain");
    writeFile(dir / "a.zak", "older");
    writeFile(dir / "h.zak", "linked");
    ASSERT_EQ(::link((dir / "h.zak").c_str(), (dir / "h2.zak").c_str()), 0);
    // Counts that take the other plural forms: 2 (few) and 12 (many).
    writeFile(dir / "m", "linked twice");
    writeFile(dir / "n", "linked twelve times");
    // "m" gets links for k = 1 and 2, "n" for all twelve. Polish needs both: 2 takes "inne
    // dowiązania", while 12, though it ends in 2, takes "innych dowiązań".
    for (int k = 1; k <= 12; ++k) {
        if (k <= 2) {
            ASSERT_EQ(::link((dir / "m").c_str(), (dir / ("m" + std::to_string(k))).c_str()), 0);
        }
        ASSERT_EQ(::link((dir / "n").c_str(), (dir / ("n" + std::to_string(k))).c_str()), 0);
    }
    ASSERT_EQ(::symlink("a", (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "f.zak").c_str(), 0600), 0);
    const std::string pw = passwordFile("klucz\n");
    // Taken once everything is in place, as each case below runs twice, once per language, on
    // these same files.
    const auto before = snapshot(dir.path());
    const struct {
        std::vector<std::string> args;
        const char* english;
        const char* polish;
    } cases[] = {
        {{"encrypt", "link"},
         "“link”: “link” is a symbolic link to “a”; name the file it points to.",
         "„link”: „link” jest dowiązaniem symbolicznym do „a”; wybierz plik, na który wskazuje."},
        {{"decrypt", "f.zak"},
         "“f.zak”: “f.zak” is not a regular file but a FIFO.",
         "„f.zak”: „f.zak” nie jest zwykłym plikiem, lecz potokiem (FIFO)"},
        {{"encrypt", "a"},
         "“a”: The file “a.zak” already exists. Option --force replaces an existing file.",
         "„a”: Plik „a.zak” już istnieje. Opcja --force zastępuje istniejący plik."},
        {{"rekey", "--new-password-file", pw, "h.zak"},
         "“h.zak”: “h.zak” has 1 other hard link; under it it would keep the old password.",
         "„h.zak”: „h.zak” ma jeszcze 1 inne dowiązanie twarde; pod nim zostałby ze starym hasłem."},
        {{"encrypt", "m"},
         "“m”: “m” has 2 other hard links; under them its contents would stay unencrypted.",
         "„m”: „m” ma jeszcze 2 inne dowiązania twarde; pod nimi jego treść zostałaby niezaszyfrowana."},
        {{"encrypt", "n"},
         "“n”: “n” has 12 other hard links; under them its contents would stay unencrypted.",
         "„n”: „n” ma jeszcze 12 innych dowiązań twardych; pod nimi jego treść zostałaby niezaszyfrowana."},
        {{"encrypt", "-f", "a", "./a"},
         "“./a”: The files “a” and “./a” are the same file.",
         "„./a”: Wpisy „a” i „./a” to ten sam plik."},
    };
    for (const auto& c : cases) {
        for (const bool english : {true, false}) {
            std::vector<std::string> args = {c.args.front(), "--password-file", pw};
            args.insert(args.end(), c.args.begin() + 1, c.args.end());
            // LC_ALL outranks the other locale variables, so the language does not depend on the
            // environment the tests run in.
            const Outcome o = zak(args, {}, {english ? "LC_ALL=C.UTF-8" : "LC_ALL=pl_PL.UTF-8"});
            EXPECT_EQ(o.code, 1) << o.err;
            const std::string expected = "morvel-zak: " + std::string(english ? c.english : c.polish) + "\n" +
                                         (english ? "Nothing changed." : "Nic nie zmieniono.") + "\n";
            // Just the beginning is compared, so further text may follow. A shorter message makes
            // substr return what there is, and the comparison fails normally.
            EXPECT_EQ(o.err.substr(0, expected.size()), expected) << o.err;
            EXPECT_EQ(snapshot(dir.path()), before) << c.english;
        }
    }
}
