// morvel-zak rekey: a .zak file gets a new password in one pass, in place, and is replaced only
// while it is still the file read; whatever stops it leaves the file as it was.
#include "cli/CliFixture.h"
#include "core/run/Transform.h"

#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Every file of `dir` by name with its contents, "<fifo>" for a FIFO (a temporary shows up as
// a file of its own).
std::map<std::string, std::string> filesOf(const std::string& dir)
{
    std::map<std::string, std::string> out;
    for (const std::string& name : listDir(dir)) {
        struct stat st;
        ::lstat((dir + "/" + name).c_str(), &st);
        out[name] = S_ISFIFO(st.st_mode) ? "<fifo>" : readFile(dir + "/" + name);
    }
    return out;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class CliRekey : public CliTest {
protected:
    std::string oldPw() { return passwordFile("klucz\n", "old"); }
    std::string newPw() { return passwordFile(kPolishUtf8 + "\n", "new"); }
};

} // namespace

// Lengths around the key period and the transform's block; the new key is Windows-1250 bytes.
TEST_F(CliRekey, EachFileGetsTheNewPasswordAndDecryptsToItsPlainBytes)
{
    const std::string big = randomBytes(3 * kTransformBlock + 3, 5);
    const std::map<std::string, std::string> plain = {
        {"a.zak", big}, {"b.ZAK", "xyz"}, {"empty.zak", ""}, {"five.zak", "12345"}};
    for (const auto& [name, bytes] : plain)
        writeFile(dir / name, xored(bytes, "klucz"));
    ASSERT_EQ(::chmod((dir / "a.zak").c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(::stat((dir / "a.zak").c_str(), &before), 0);

    Outcome o = zak({"rekey", "--password-file", oldPw(), "--new-password-file", newPw(), "a.zak", "b.ZAK", "empty.zak",
                     "five.zak"});
    ASSERT_EQ(o.code, 0) << o.err;
    std::map<std::string, std::string> rekeyed;
    for (const auto& [name, bytes] : plain)
        rekeyed[name] = xored(bytes, kPolishBytes);
    EXPECT_TRUE(filesOf(dir.path()) == rekeyed); // no temporary, no plain copy
    EXPECT_EQ(o.err, "Pliki z nowym hasłem: 4.\n");
    struct stat after;
    ASSERT_EQ(::stat((dir / "a.zak").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);

    // The new password gives the plain bytes back; the old one no longer does.
    o = zak({"cat", "--password-file", newPw(), "a.zak", "five.zak"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(o.out == big + "12345");
    o = zak({"cat", "--password-file", oldPw(), "five.zak"});
    EXPECT_NE(o.out, "12345");
    o = zak({"decrypt", "-q", "--password-file", newPw(), "b.ZAK"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(readFile(dir / "b"), "xyz");
}

// Every name and the new password are checked before any file changes.
TEST_F(CliRekey, ARefusalChangesNothing)
{
    writeFile(dir / "a.zak", xored("plain", "klucz"));
    writeFile(dir / "ro.zak", xored("read-only", "klucz"));
    ASSERT_EQ(::chmod((dir / "ro.zak").c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo((dir / "f.zak").c_str(), 0600), 0);
    writeFile(dir / "h.zak", xored("linked", "klucz"));
    ASSERT_EQ(::link((dir / "h.zak").c_str(), (dir / "h2.zak").c_str()), 0);
    const std::string emptyPw = passwordFile("\n", "empty");
    const auto files = filesOf(dir.path());
    forEachCliCase(
        {
            {"missing file", {"a.zak", "none.zak"}, 1, "„none.zak”: File not found"},
            {"FIFO, never opened", {"a.zak", "f.zak"}, 1, "potokiem (FIFO)"},
            {"read-only file", {"a.zak", "ro.zak"}, 1, "„ro.zak”"},
            {"the same file twice", {"a.zak", "./a.zak"}, 1, "to ten sam plik"},
            {"hard-linked file: its other name would keep the old password",
             {"a.zak", "h.zak"},
             1,
             "„h.zak” ma jeszcze 1 inne dowiązanie twarde; pod nim zostałby ze starym hasłem"},
            {"name without .zak", {"a.zak", "a"}, 2, "„a” nie kończy się na „.zak”"},
            {"empty new password", {"--new-password-file", emptyPw, "a.zak"}, 3, ""},
            {"no terminal for the new password", {"a.zak"}, 3, ""},
        },
        [&](const CliCase& c) {
            std::vector<std::string> args = {"rekey", "--password-file", oldPw()};
            if (c.args.front() != "--new-password-file" && c.code != 3)
                args.insert(args.end(), {"--new-password-file", newPw()});
            args.insert(args.end(), c.args.begin(), c.args.end());
            return zak(args);
        },
        [&](const CliCase& c, const Outcome&) { EXPECT_TRUE(filesOf(dir.path()) == files) << c.what; });
    const Outcome o = zak({"decrypt", "--new-password-file", newPw(), "a.zak"});
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_TRUE(filesOf(dir.path()) == files);
}

// Stopped in the middle of the file: interrupted, or the file written to meanwhile by another
// program, the file keeps what it held and no temporary is left.
TEST_F(CliRekey, AFileIsReplacedOnlyWhileItIsStillTheFileRead)
{
    const std::string big = randomBytes(3 * kTransformBlock, 6);
    struct Case {
        const char* what;
        bool interrupt; // else the file is written to meanwhile
        int code;
    };
    writeFile(io / "stdin", "");
    for (const Case& c : {Case{"interrupted", true, 130}, Case{"written meanwhile", false, 1}}) {
        writeFile(dir / "a.zak", xored(big, "klucz"));
        std::string expected = xored(big, "klucz");
        Spawned process({"rekey", "--password-file", oldPw(), "--new-password-file", newPw(), "a.zak"}, dir.path(),
                        io / "stdin", io / "stdout", io / "stderr", kZakStopping, {"MORVEL_STOP_AFTER_BLOCK=2"});
        ASSERT_TRUE(process.waitUntilStopped()) << readFile(io / "stderr");
        if (c.interrupt) {
            ASSERT_EQ(::kill(process.pid(), SIGINT), 0);
        } else {
            expected += "appended";
            writeFile(dir / "a.zak", expected);
        }
        process.resume();
        EXPECT_EQ(process.wait(), c.code) << c.what << ": " << readFile(io / "stderr");
        EXPECT_TRUE(filesOf(dir.path()) == (std::map<std::string, std::string>{{"a.zak", expected}})) << c.what;
    }
}

TEST_F(CliRekey, HelpListsRekeyInEnglishAndPolish)
{
    Outcome o = zak({"--help"}, {}, {"LANG=C.UTF-8"});
    EXPECT_TRUE(contains(o.out, "morvel-zak rekey [OPTIONS] FILE.zak...")) << o.out;
    EXPECT_TRUE(contains(o.out, "--new-password-file FILE")) << o.out;
    o = zak({"--help"});
    EXPECT_TRUE(contains(o.out, "morvel-zak rekey [OPCJE] PLIK.zak...")) << o.out;
    EXPECT_TRUE(contains(o.out, "--new-password-file PLIK")) << o.out;
}
