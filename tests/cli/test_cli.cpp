// morvel-zak run as a process: names, password sources, refusals, failures, interruption,
// and files identical to those of the window's cipher core.
#include "cli/CliFixture.h"
#include "core/cipher/Key.h"
#include "core/run/Transform.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// The program on a pseudo-terminal, as a user at a console runs it.
class PtySession {
public:
    // Starts the program in `cwd` with the terminal as its stdin, stdout and stderr. The pointers
    // in `argv` lead into `kZak` and `args`, which stay alive until the child has replaced itself
    // with the program.
    PtySession(const std::vector<std::string>& args, const std::string& cwd)
    {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(kZak.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The child gets the terminal's slave side as its controlling terminal, which lets a typed
        // Ctrl-C reach it as SIGINT. The parent keeps the master side, through which it types and
        // reads.
        pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            // Blocked and ignored signals survive an exec, so a test runner that blocks or ignores
            // SIGINT would pass that on and the program would miss Ctrl-C.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGINT, SIG_DFL);
            ::unsetenv("LANG");
            ::unsetenv("LC_MESSAGES");
            ::setenv("LC_ALL", "pl_PL.UTF-8", 1); // these tests read the Polish questions
            // If the folder cannot be entered or the program cannot be started, the child falls
            // through to code 127, which finish() then reports. _exit leaves alone the exit
            // handlers and stdio buffers copied from the test process.
            if (::chdir(cwd.c_str()) == 0)
                ::execv(kZak.c_str(), argv.data());
            ::_exit(127);
        }
        // EXPECT and not ASSERT: a fatal assertion returns from its function, which googletest
        // does not allow in a constructor.
        EXPECT_GT(pid_, 0) << std::strerror(errno);
        // Held open so the terminal's settings can still be read after the program ends.
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(slave_, 0);
    }
    // Ends a program still running because an assertion left the test early or finish() timed out.
    // After a successful finish() `pid_` is -1, so no signal goes to a process number that the
    // system may have given away again.
    ~PtySession()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }

    // Reads the terminal until `text` has appeared; false after ten seconds.
    bool waitFor(const std::string& text)
    {
        // The deadline is looked at between reads of at most 100 ms each, so a silent program
        // cannot hold the test much longer than the limit.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The search covers everything since the start, not just new text: waiting twice for the
        // same words returns at once the second time. The two password questions stay apart
        // because "Hasło: " has a capital letter that "Powtórz hasło: " lacks.
        while (output.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !readSome(100))
                return false;
        }
        return true;
    }
    // The bytes pass through the terminal as keystrokes do, so an answer needs its "\n" before a
    // program reading by lines gets it. A failed assertion here returns from type() only; the test
    // itself goes on.
    void type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
    bool echoOn() const
    {
        termios t{};
        ::tcgetattr(master_, &t);
        // On Linux the master descriptor reports the settings shared with the slave side, so a
        // change the program makes to its own terminal shows here.
        return (t.c_lflag & ECHO) != 0;
    }
    // Waits for the program to end, keeping what it writes; its exit code.
    int finish()
    {
        // Waiting and reading take turns. A plain blocking wait could last forever: a program that
        // fills the terminal's buffer stops in its write until someone reads.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The process is reaped now, so the destructor must not signal or wait for this
                // number.
                pid_ = -1;
                // What the program wrote just before it ended may still sit in the terminal. A
                // zero timeout makes readSome() return false as soon as nothing is waiting, which
                // ends the loop.
                while (readSome(0)) {
                }
                return exitCodeOf(status);
            }
            readSome(50);
        }
        // Out of time: `pid_` is kept, so the destructor kills and reaps the program.
        return -1;
    }

    // All that was read from the terminal so far, including the echo of typed keys while echo is
    // on; it is never cleared between questions.
    std::string output;

private:
    // False when nothing more can come.
    bool readSome(int timeoutMs)
    {
        pollfd p{master_, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        // A signal that interrupts the poll is no end of output, so the caller may try again.
        if (ready < 0)
            return errno == EINTR;
        // Silence means "ask again" to a caller that was willing to wait, and "drained" to one
        // that passed 0. The second case matters because the slave side held open here keeps the
        // terminal from reporting a hang-up when the program ends.
        if (ready == 0)
            return timeoutMs > 0;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        // A read may cut a question or a multi-byte letter in two; appending joins the parts
        // again, so searches go through `output` and not through a single piece.
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // Above zero only while there is a child that has not been reaped.
    pid_t pid_ = -1;
    int master_ = -1;
    // Opened with O_NOCTTY so the terminal does not become the test's own, and with O_CLOEXEC so
    // programs started later do not inherit it.
    int slave_ = -1;
};

} // namespace

// The inputs cover a file that ends in a partial block of 5 bytes, an empty file, and names with a
// space, capitals and Polish letters.
TEST_F(CliTest, EncryptAndDecryptRestoreTheFilesAndKeepTheSpellingOfNames)
{
    const std::map<std::string, std::string> plain = {
        {"Raport Roczny.Txt", randomBytes(3 * kTransformBlock + 5, 3)},
        {"dane.BIN", ""},
        {"żółty.txt", "abc"},
    };
    for (const auto& [name, bytes] : plain)
        writeFile(dir / name, bytes);
    // The password is seven bytes in UTF-8, but the expected files use the four of `kPolishBytes`:
    // the program has to convert it before it becomes the key.
    const std::string pw = passwordFile(kPolishUtf8 + "\n");

    Outcome o = zak({"encrypt", "--password-file", pw, "Raport Roczny.Txt", "dane.BIN", "żółty.txt"});
    ASSERT_EQ(o.code, 0) << o.err;
    std::map<std::string, std::string> encrypted;
    for (const auto& [name, bytes] : plain)
        encrypted[name + ".zak"] = xored(bytes, kPolishBytes);
    // Comparing the whole folder also shows that the sources are gone and that nothing else was
    // left beside the results.
    EXPECT_EQ(snapshot(dir.path()), encrypted);

    // Any case of the suffix is taken, and only the suffix goes.
    ASSERT_EQ(::rename((dir / "dane.BIN.zak").c_str(), (dir / "dane.BIN.ZAK").c_str()), 0);
    o = zak({"decrypt", "--password-file", pw, "Raport Roczny.Txt.zak", "dane.BIN.ZAK", dir / "żółty.txt.zak"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(snapshot(dir.path()), plain);
}

// The window and morvel-zak share the core, so a file encrypted by one opens in the other.
TEST_F(CliTest, WritesTheSameBytesAsTheCoreTransform)
{
    const std::string plain = randomBytes(4 * kTransformBlock + 3, 11);
    writeFile(dir / "dokument.odt", plain);
    TempDir core;
    writeFile(core / "dokument.odt", plain);
    transformFile(core / "dokument.odt", core / "dokument.odt.zak",
                  Key(passwordBytes(QString::fromUtf8(kPolishUtf8.c_str()))));

    const Outcome o = zak({"encrypt", "-q", "--password-file", passwordFile(kPolishUtf8 + "\n"), "dokument.odt"});
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string fromZak = readFile(dir / "dokument.odt.zak");
    // EXPECT_TRUE on a comparison, not EXPECT_EQ, keeps a failure from printing several blocks of
    // binary data.
    EXPECT_TRUE(fromZak == readFile(core / "dokument.odt.zak"));
    EXPECT_TRUE(fromZak == xored(plain, kPolishBytes)); // Windows-1250 bytes, not UTF-8 ones
    EXPECT_EQ(o.err, "");
}

TEST_F(CliTest, EveryPasswordSourceGivesTheSameKey)
{
    struct Case {
        const char* what;
        bool fromStdin;
        std::string text;
    };
    // Only the first line counts, without its LF or CR LF. A "\r" or a second line taken into the
    // key would change the encrypted bytes and fail the comparison below.
    const Case cases[] = {
        {"file, LF", false, kPolishUtf8 + "\n"},   {"file, CR LF", false, kPolishUtf8 + "\r\n"},
        {"file, no line end", false, kPolishUtf8}, {"file, more lines", false, kPolishUtf8 + "\nnastępny wiersz\n"},
        {"stdin, LF", true, kPolishUtf8 + "\n"},   {"stdin, CR LF and more", true, kPolishUtf8 + "\r\ninne\n"},
        {"stdin, no line end", true, kPolishUtf8},
    };
    const std::string plain = randomBytes(1001, 5);
    for (const Case& c : cases) {
        // Written anew for each case, since encrypting removes the source. The result is deleted
        // at the end of the round because an existing destination would be refused without
        // --force.
        writeFile(dir / "plik", plain);
        const Outcome o = c.fromStdin ? zak({"encrypt", "--password-stdin", "plik"}, c.text)
                                      : zak({"encrypt", "--password-file", passwordFile(c.text), "plik"});
        ASSERT_EQ(o.code, 0) << c.what << ": " << o.err;
        EXPECT_TRUE(readFile(dir / "plik.zak") == xored(plain, kPolishBytes)) << c.what;
        ::unlink((dir / "plik.zak").c_str());
    }
}

TEST_F(CliTest, RefusalsTouchNothing)
{
    writeFile(dir / "a.txt", "plain text");
    writeFile(dir / "b.zak", "encrypted");
    writeFile(dir / ".zak", "only a suffix");
    const auto before = snapshot(dir.path());
    // Password files go to the `io` folder, so making them does not disturb the snapshot. Each has
    // its own name because the whole table is built before the first case runs: with a shared
    // name, the last one written would serve every case.
    const std::string good = passwordFile("hasło\n", "good");

    // Code 2 stands for a wrong command line or file name, 3 for a password that cannot be had or
    // used. Every case gets a usable password on stdin, so "no terminal to ask on" also shows that
    // stdin is not read unasked. In the first case the good name "b.zak" comes before the bad one
    // and must still stay encrypted.
    forEachCliCase(
        {
            {"decrypt of a name without .zak",
             {"decrypt", "--password-file", good, "b.zak", "a.txt"},
             2,
             "„a.txt” nie kończy się na „.zak”"},
            {"decrypt of a bare suffix", {"decrypt", "--password-file", good, ".zak"}, 2, "nie ma nazwy przed"},
            {"character outside Windows-1250",
             {"encrypt", "--password-file", passwordFile("hasło日\n", "cjk"), "a.txt"},
             3,
             "„日”"},
            {"empty password", {"encrypt", "--password-file", passwordFile("\nhasło\n", "empty"), "a.txt"}, 3, "puste"},
            {"password not UTF-8",
             {"encrypt", "--password-file", passwordFile("has\xB3o\n", "latin"), "a.txt"},
             3,
             "UTF-8"},
            {"missing password file", {"encrypt", "--password-file", io / "none", "a.txt"}, 3, "File not found"},
            {"no terminal to ask on", {"encrypt", "a.txt"}, 3, "--password-stdin"},
            {"two password sources", {"encrypt", "--password-file", good, "--password-stdin", "a.txt"}, 2, "jedno"},
            {"password in the arguments", {"encrypt", "--password=hasło", "a.txt"}, 2, "wierszu poleceń"},
            {"no files", {"encrypt", "--password-file", good}, 2, "żadnego pliku"},
            {"unknown command", {"szyfruj", "--password-file", good, "a.txt"}, 2, "„szyfruj”"},
            {"unknown option", {"encrypt", "--password-file", good, "-x", "a.txt"}, 2, "„-x”"},
        },
        [&](const CliCase& c) { return zak(c.args, "hasło\n"); },
        [&](const CliCase& c, const Outcome&) { EXPECT_EQ(snapshot(dir.path()), before) << c.what; });
}

TEST_F(CliTest, AnExistingDestinationIsReplacedOnlyWithForce)
{
    writeFile(dir / "a.txt", "new plain");
    writeFile(dir / "a.txt.zak", "older encrypted file");
    const std::string pw = passwordFile("klucz\n");

    Outcome o = zak({"encrypt", "--password-file", pw, "a.txt"});
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("a.txt.zak"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--force"), std::string::npos) << o.err;
    EXPECT_EQ(snapshot(dir.path()),
              (std::map<std::string, std::string>{{"a.txt", "new plain"}, {"a.txt.zak", "older encrypted file"}}));

    o = zak({"encrypt", "--force", "--password-file", pw, "a.txt"});
    EXPECT_EQ(o.code, 0) << o.err;
    // The new contents are shorter than the old ones (9 bytes against 20), so the exact comparison
    // would also reveal a leftover tail of the old file.
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a.txt.zak", xored("new plain", "klucz")}}));
}

TEST_F(CliTest, AMissingFileRefusesTheRunBeforeAnythingChanges)
{
    writeFile(dir / "a", "first file");
    writeFile(dir / "c", "third file");
    // The missing "b" stands between two files that exist: if files were looked up only when their
    // turn came, "a" would already be encrypted.
    const Outcome o = zak({"encrypt", "--password-file", passwordFile("klucz\n"), "a", "b", "c"});
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("„b”: File not found"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Nic nie zmieniono."), std::string::npos) << o.err;
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a", "first file"}, {"c", "third file"}}));
}

TEST_F(CliTest, KeepLeavesTheSources)
{
    writeFile(dir / "a", "first file");
    writeFile(dir / "b.zak", xored("second file", "klucz"));
    const std::string pw = passwordFile("klucz\n");
    ASSERT_EQ(zak({"encrypt", "--keep", "--password-file", pw, "a"}).code, 0);
    ASSERT_EQ(zak({"decrypt", "-k", "--password-file", pw, "b.zak"}).code, 0);
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a", "first file"},
                                                                        {"a.zak", xored("first file", "klucz")},
                                                                        {"b", "second file"},
                                                                        {"b.zak", xored("second file", "klucz")}}));
}

TEST_F(CliTest, ProgressOnlyWhenAskedOrOnATerminal)
{
    const std::string pw = passwordFile("klucz\n");
    struct Case {
        std::vector<std::string> flags;
        bool progress;
        bool summary;
    };
    // stderr goes to a file in these runs, so without flags no progress is expected; the terminal
    // tests below cover the other default.
    const Case cases[] = {{{}, false, true}, {{"--progress"}, true, true}, {{"-q"}, false, false}};
    for (const Case& c : cases) {
        writeFile(dir / "a", "data");
        std::vector<std::string> args = {"encrypt", "--password-file", pw};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("a");
        const Outcome o = zak(args);
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err.find("[1/1]") != std::string::npos, c.progress) << o.err;
        EXPECT_EQ(o.err.find("Zaszyfrowano plików: 1.") != std::string::npos, c.summary) << o.err;
        // Progress and summary belong on stderr; stdout stays empty even when both are shown.
        EXPECT_EQ(o.out, "");
        ::unlink((dir / "a.zak").c_str());
    }
}

TEST_F(CliTest, HelpAndVersion)
{
    Outcome o = zak({"--help"});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find("Kody wyjścia"), std::string::npos);
    EXPECT_NE(o.out.find("130"), std::string::npos);
    o = zak({"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "morvel-zak " MORVEL_VERSION "\n");
}

TEST_F(CliTest, OnATerminalThePasswordIsAskedTwiceWithoutEcho)
{
    const std::string plain = randomBytes(5000, 8);
    writeFile(dir / "list.txt", plain);
    {
        PtySession s({"encrypt", "list.txt"}, dir.path());
        ASSERT_TRUE(s.waitFor("Hasło: ")) << s.output;
        // Checked as soon as the question appears, so the program has to turn echo off before it
        // writes the question, not after.
        EXPECT_FALSE(s.echoOn());
        s.type(kPolishUtf8 + "\n");
        ASSERT_TRUE(s.waitFor("Powtórz hasło: ")) << s.output;
        s.type(kPolishUtf8 + "\n");
        EXPECT_EQ(s.finish(), 0) << s.output;
        EXPECT_TRUE(s.echoOn());
        EXPECT_EQ(s.output.find(kPolishUtf8), std::string::npos) << s.output;
        EXPECT_NE(s.output.find("[1/1]"), std::string::npos) << s.output; // progress on by default
        EXPECT_TRUE(readFile(dir / "list.txt.zak") == xored(plain, kPolishBytes));
        EXPECT_FALSE(exists(dir / "list.txt"));
    }
    {
        PtySession s({"decrypt", "list.txt.zak"}, dir.path());
        ASSERT_TRUE(s.waitFor("Hasło: ")) << s.output;
        s.type(kPolishUtf8 + "\n");
        // Had the program asked a second time, it would wait for an answer that never comes, and
        // finish() would give -1 after its 30 seconds.
        EXPECT_EQ(s.finish(), 0) << s.output; // decryption asks once
        EXPECT_EQ(readFile(dir / "list.txt"), plain);
    }
    {
        // Two different answers: nothing is touched.
        PtySession s({"encrypt", "list.txt"}, dir.path());
        ASSERT_TRUE(s.waitFor("Hasło: ")) << s.output;
        s.type("jedno\n");
        ASSERT_TRUE(s.waitFor("Powtórz hasło: ")) << s.output;
        s.type("drugie\n");
        EXPECT_EQ(s.finish(), 3) << s.output;
        EXPECT_NE(s.output.find("hasła się różnią"), std::string::npos) << s.output;
        EXPECT_TRUE(s.echoOn());
    }
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"list.txt", plain}}));
}

TEST_F(CliTest, CtrlCAtThePasswordQuestionTouchesNothing)
{
    writeFile(dir / "a", "data");
    PtySession s({"encrypt", "a"}, dir.path());
    ASSERT_TRUE(s.waitFor("Hasło: ")) << s.output;
    // Byte 3 is the terminal's Ctrl-C character. It becomes SIGINT only while the terminal's
    // signal keys work, so the program must leave them on when it turns echo off.
    s.type("\x03");
    // 130 is the program's own exit code. Had the signal simply killed it, exitCodeOf() would give
    // 1000 + 2 = 1002.
    EXPECT_EQ(s.finish(), 130) << s.output;
    EXPECT_TRUE(s.echoOn());
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a", "data"}}));
}

// The program stops itself in the middle of the second file: SIGINT then ends it at the next
// block. The first file is complete, the rest untouched, and no temporary remains.
TEST_F(CliTest, SigintInTheMiddleOfAFileStopsCleanly)
{
    writeFile(dir / "a", "first file");
    // The block count runs on across files: "a" is a single short block, number 1, so stopping
    // after block 2 means after the first of the three in "b". The final comparison calls
    // randomBytes() again and relies on getting the same bytes.
    writeFile(dir / "b", randomBytes(3 * kTransformBlock));
    writeFile(dir / "c", "third file");
    writeFile(io / "stdin", "");
    Spawned process({"encrypt", "--password-file", passwordFile("klucz\n"), "a", "b", "c"}, dir.path(), io / "stdin",
                    io / "stdout", io / "stderr", kZakStopping, {"MORVEL_STOP_AFTER_BLOCK=2"});
    ASSERT_TRUE(process.waitUntilStopped()) << readFile(io / "stderr");
    // Sent while the program is stopped, SIGINT stays pending and takes effect once SIGCONT lets
    // it go on, so the interruption falls at a known place whatever the machine's speed.
    ASSERT_EQ(::kill(process.pid(), SIGINT), 0);
    process.resume();
    const int code = process.wait();

    EXPECT_EQ(code, 130) << readFile(io / "stderr");
    EXPECT_NE(readFile(io / "stderr").find("przerwano"), std::string::npos);
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a.zak", xored("first file", "klucz")},
                                                                        {"b", randomBytes(3 * kTransformBlock)},
                                                                        {"c", "third file"}}));
}

// What a stopped run leaves on disk, and why it stopped, are said in the user's language, the
// names quoted as it quotes them.
TEST_F(CliTest, AStoppedRunSaysWhatIsOnDiskInTheUsersLanguage)
{
    const struct {
        const char* locale;
        bool interrupt; // else "b" is written to meanwhile
        const char* end;
    } cases[] = {
        {"LC_ALL=C.UTF-8", true, "Files done: 1 of 3; “b” and the ones after it are unchanged.\n"},
        {"LC_ALL=pl_PL.UTF-8", true, "Gotowe pliki: 1 z 3; „b” i następne bez zmian.\n"},
        {"LC_ALL=C.UTF-8", false,
         "morvel-zak: “b”: The file “b” changed during the run; it was left as it was.\n"
         "Files done: 1 of 3; “b” and the ones after it are unchanged.\n"},
        {"LC_ALL=pl_PL.UTF-8", false,
         "morvel-zak: „b”: Plik „b” zmienił się w czasie przebiegu; zostawiono go bez zmian.\n"
         "Gotowe pliki: 1 z 3; „b” i następne bez zmian.\n"},
    };
    writeFile(io / "stdin", "");
    for (const auto& c : cases) {
        // All three files are made afresh, since the previous round encrypted "a" and may have
        // overwritten "b".
        writeFile(dir / "a", "first file");
        writeFile(dir / "b", randomBytes(3 * kTransformBlock));
        writeFile(dir / "c", "third file");
        Spawned process({"encrypt", "--password-file", passwordFile("klucz\n"), "a", "b", "c"}, dir.path(),
                        io / "stdin", io / "stdout", io / "stderr", kZakStopping,
                        {"MORVEL_STOP_AFTER_BLOCK=2", c.locale});
        // Only once the program is known to be stopped inside "b" can the change below count as
        // one made during the run.
        ASSERT_TRUE(process.waitUntilStopped()) << readFile(io / "stderr");
        if (c.interrupt)
            ASSERT_EQ(::kill(process.pid(), SIGINT), 0);
        else
            writeFile(dir / "b", "written meanwhile");
        process.resume();
        EXPECT_EQ(process.wait(), c.interrupt ? 130 : 1) << c.locale;
        const std::string err = readFile(io / "stderr");
        const std::string end = c.end;
        // Without this check a shorter message would make the subtraction below wrap round and
        // substr() throw.
        ASSERT_GE(err.size(), end.size()) << err;
        // Only the end of stderr is compared, so anything written before the closing lines does
        // not matter.
        EXPECT_EQ(err.substr(err.size() - end.size()), end) << c.locale << ": " << err;
        ::unlink((dir / "a.zak").c_str());
    }
}
