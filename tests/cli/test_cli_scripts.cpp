// morvel-zak as a script meets it: refusals that name their real cause in either language, a line
// for each file done (--verbose), the password from a descriptor, and encrypt - / decrypt - as
// filters from standard input to standard output.
#include "CliFixture.h"
#include "core/run/Transform.h"
#include "support/Samples.h"

#include <fcntl.h>
#include <stdlib.h>

using namespace morvel;
using namespace morvel::test;

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const std::string kEnglish = "LANG=C.UTF-8";

class CliScripts : public CliTest {
protected:
    std::string pw() { return passwordFile("klucz\n"); }

    // Runs the program with `descriptors` added to its stdin, stdout and stderr.
    Outcome zakWith(const std::vector<std::string>& args, const std::vector<Descriptor>& descriptors,
                    const std::string& input = {})
    {
        writeFile(io / "stdin", input);
        Spawned process(args, dir.path(), io / "stdin", io / "stdout", io / "stderr", kZak, {kEnglish}, descriptors);
        Outcome o;
        o.code = process.wait();
        o.out = readFile(io / "stdout");
        o.err = readFile(io / "stderr");
        return o;
    }
};

} // namespace

// What a refusal says is what went wrong, not a code's text that merely shares its number.
TEST_F(CliScripts, ARefusalNamesItsRealCauseInTheUsersLanguage)
{
    writeFile(dir / "a", "plain");
    ::mkdir((dir / "d").c_str(), 0755);
    ASSERT_EQ(::symlink("loop", (io / "loop").c_str()), 0);
    const std::string folderName = io.path();
    const std::vector<CliCase> english = {
        // /proc takes no new file: the temporary beside the counterpart is what failed.
        {"a folder that refuses the temporary",
         {"encrypt", "--password-file", pw(), "/proc/version"},
         1,
         "morvel-zak: “/proc/version”: Cannot create a temporary file in “/proc”: File not found.\nNothing changed.\n"},
        {"a folder as the password file",
         {"encrypt", "--password-file", folderName, "a"},
         3,
         "the password file “" + folderName + "” is a folder; name the file that holds the password"},
        {"a folder without -r",
         {"encrypt", "--password-file", pw(), "d"},
         1,
         "“d” is a folder; use -r to take the files in it"},
        {"a system reason without a code",
         {"encrypt", "--password-file", io / "loop", "a"},
         3,
         "cannot open the password file “" + (io / "loop") + "”: Too many levels of symbolic links"},
        {"the same reason from the run",
         {"cat", "--password-file", pw(), io / "loop/x.zak"},
         1,
         "/loop/x.zak”: Too many levels of symbolic links. Nothing was written.\n"},
        {"a descriptor that is not open",
         {"encrypt", "--password-fd", "517", "a"},
         3,
         "cannot read the password from file descriptor 517: Bad file descriptor"},
    };
    const std::vector<CliCase> polish = {
        {"a folder that refuses the temporary",
         {"encrypt", "--password-file", pw(), "/proc/version"},
         1,
         "„/proc/version”: Nie można utworzyć pliku tymczasowego w „/proc”: File not found."},
        {"a folder as the password file",
         {"encrypt", "--password-file", folderName, "a"},
         3,
         "plik z hasłem „" + folderName + "” jest katalogiem"},
        {"a folder without -r", {"encrypt", "--password-file", pw(), "d"}, 1, "„d” jest katalogiem; użyj -r"},
        {"a system reason without a code",
         {"encrypt", "--password-file", io / "loop", "a"},
         3,
         ": Zbyt wiele poziomów dowiązań symbolicznych"},
        {"the same reason from the run",
         {"encrypt", "--password-file", pw(), io / "loop/x"},
         1,
         "/loop/x”: Zbyt wiele poziomów dowiązań symbolicznych.\nNic nie zmieniono.\n"},
        {"a descriptor that is not open",
         {"encrypt", "--password-fd", "517", "a"},
         3,
         "nie można odczytać hasła z deskryptora pliku 517: Błędny deskryptor pliku"},
    };
    const auto before = snapshot(dir.path());
    const auto untouched = [&](const CliCase& c, const Outcome& o) {
        EXPECT_EQ(o.out, "") << c.what;
        EXPECT_EQ(snapshot(dir.path()), before) << c.what;
    };
    forEachCliCase(
        english, [&](const CliCase& c) { return zak(c.args, {}, {kEnglish}); }, untouched);
    forEachCliCase(
        polish, [&](const CliCase& c) { return zak(c.args); }, untouched);
    // Outside UTF-8 the quotation marks are plain.
    const Outcome o = zak({"encrypt", "--password-file", pw(), "d"}, {}, {"LC_ALL=C"});
    EXPECT_EQ(o.err, "morvel-zak: \"d\" is a folder; use -r to take the files in it. Nothing changed.\n");
}

TEST_F(CliScripts, VerboseSaysOfEachFileWhatBecameOfIt)
{
    writeFile(dir / "a", "first");
    writeFile(dir / "b b", "second");
    Outcome o = zak({"encrypt", "-v", "--password-file", pw(), "a", "b b"}, {}, {kEnglish});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "“a”: encrypted into “a.zak”\n“b b”: encrypted into “b b.zak”\nFiles encrypted: 2.\n");

    o = zak({"rekey", "--verbose", "--password-file", pw(), "--new-password-file", passwordFile("nowe\n", "new"),
             "a.zak", "b b.zak"},
            {}, {kEnglish});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "“a.zak”: given the new password\n“b b.zak”: given the new password\n"
                     "Files given the new password: 2.\n");

    o = zak({"decrypt", "-kv", "--password-file", passwordFile("nowe\n", "new"), "a.zak", "b b.zak"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(contains(o.err, "„a.zak”: rozszyfrowano do „a”\n„b b.zak”: rozszyfrowano do „b b”\n")) << o.err;
    EXPECT_EQ(readFile(dir / "b b"), "second");

    // A run stopped in the middle of its second file lists the first only.
    writeFile(dir / "e", "first of three");
    writeFile(dir / "c", randomBytes(3 * kTransformBlock));
    writeFile(dir / "d", "fourth");
    writeFile(io / "stdin", "");
    Spawned process({"encrypt", "-v", "--password-file", pw(), "e", "c", "d"}, dir.path(), io / "stdin", io / "stdout",
                    io / "stderr", kZakStopping, {"MORVEL_STOP_AFTER_BLOCK=2", kEnglish});
    ASSERT_TRUE(process.waitUntilStopped()) << readFile(io / "stderr");
    ASSERT_EQ(::kill(process.pid(), SIGINT), 0);
    process.resume();
    EXPECT_EQ(process.wait(), 130);
    const std::string err = readFile(io / "stderr");
    EXPECT_EQ(err.rfind("“e”: encrypted into “e.zak”\nmorvel-zak: interrupted.", 0), 0u) << err;
    EXPECT_FALSE(contains(err, "“c”: encrypted")) << err;
    EXPECT_EQ(readFile(dir / "c"), randomBytes(3 * kTransformBlock));

    // A refused run did no file: no line says it did.
    o = zak({"decrypt", "-v", "--password-file", pw(), "a.zak", "none.zak"}, {}, {kEnglish});
    EXPECT_EQ(o.code, 1);
    EXPECT_FALSE(contains(o.err, "decrypted into")) << o.err;

    const std::vector<CliCase> refused = {
        {"quiet and verbose", {"encrypt", "-qv", "--password-file", pw(), "a"}, 2, "--quiet and --verbose"},
        {"cat", {"cat", "-v", "--password-file", pw(), "a.zak"}, 2, "option --verbose does not apply to cat"},
    };
    forEachCliCase(
        refused, [&](const CliCase& c) { return zak(c.args, {}, {kEnglish}); },
        [](const CliCase& c, const Outcome& o) { EXPECT_EQ(o.out, "") << c.what; });
}

TEST_F(CliScripts, ThePasswordComesFromADescriptorTheCallerOpened)
{
    const std::string plain = randomBytes(3000, 4);
    writeFile(dir / "a", plain);
    for (const std::vector<std::string>& option :
         {std::vector<std::string>{"--password-fd", "3"}, std::vector<std::string>{"--password-fd=3"}}) {
        int p[2];
        ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
        ASSERT_EQ(::write(p[1], "klucz\nmore lines\n", 17), 17);
        ::close(p[1]);
        std::vector<std::string> args = {"encrypt"};
        args.insert(args.end(), option.begin(), option.end());
        args.push_back("a");
        const Outcome o = zakWith(args, {{3, p[0]}});
        ::close(p[0]);
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(readFile(dir / "a.zak"), xored(plain, "klucz"));
        ASSERT_EQ(zak({"decrypt", "--password-file", pw(), "a.zak"}).code, 0);
    }
    const std::vector<CliCase> refused = {
        {"not a number", {"encrypt", "--password-fd", "x", "a"}, 2, "--password-fd needs the number of an open file"},
        {"two sources", {"encrypt", "--password-fd", "3", "--password-file", pw(), "a"}, 2, "only one password source"},
        {"descriptor 0 and a list on stdin", {"encrypt", "--password-fd", "0", "--files-from=-"}, 2, "only once"},
    };
    forEachCliCase(
        refused, [&](const CliCase& c) { return zak(c.args, {}, {kEnglish}); },
        [&](const CliCase& c, const Outcome&) {
            EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a", plain}})) << c.what;
        });
}

TEST_F(CliScripts, EncryptAndDecryptOfStandardInputWriteStandardOutputAndNothingOnDisk)
{
    writeFile(dir / "a", "plain");
    const auto before = snapshot(dir.path());
    // More than one block: the key goes on where the block before ended.
    const std::string plain = randomBytes(700 * 1000, 6);
    Outcome o = zak({"encrypt", "--password-file", pw(), "-"}, plain);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(o.out == xored(plain, "klucz"));
    o = zak({"decrypt", "--password-file", pw(), "-"}, xored(plain, "klucz"));
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(o.out == plain);
    o = zak({"encrypt", "--password-file", pw(), "-"}, "");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(snapshot(dir.path()), before);

    // decrypt - is checked as cat - is: a stream's name promises no kind, so it is judged by its content.
    const std::string picture = readFile(std::string(MORVEL_PASSWORD_FIXTURES) + "/obraz.png");
    const std::string wrong = passwordFile("uzo\n", "wrong");
    const Outcome cat = zak({"cat", "--password-file", wrong, "-"}, xored(picture, "Pies"));
    o = zak({"decrypt", "--password-file", wrong, "-"}, xored(picture, "Pies"));
    EXPECT_EQ(o.code, 4) << o.err;
    EXPECT_EQ(o.code, cat.code) << o.err;
    EXPECT_EQ(o.err, cat.err);
    EXPECT_EQ(o.out, "") << "nothing of a misfit is written";
    EXPECT_EQ(cat.out, "");
    EXPECT_NE(o.err.find("PNG"), std::string::npos) << o.err;
    const std::string right = passwordFile("Pies\n", "right");
    o = zak({"decrypt", "--password-file", right, "-"}, xored(picture, "Pies"));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(o.out == picture);
    // Random bytes no key makes anything: decrypted unchecked.
    o = zak({"decrypt", "--password-file", wrong, "-"}, xored(plain, "klucz"));
    EXPECT_EQ(o.code, 0) << o.err;

    const std::vector<CliCase> refused = {
        {"another file too", {"encrypt", "--password-file", pw(), "-", "a"}, 2, "“-” (standard input to standard"},
        {"a list too", {"decrypt", "--password-file", pw(), "--files-from", pw(), "-"}, 2, "goes alone"},
        {"keep", {"encrypt", "-k", "--password-file", pw(), "-"}, 2, "option --keep does not apply to “-”"},
        {"recursive", {"encrypt", "-r", "--password-file", pw(), "-"}, 2, "option --recursive does not apply"},
        {"verbose", {"decrypt", "-v", "--password-file", pw(), "-"}, 2, "option --verbose does not apply"},
        {"the password on stdin", {"encrypt", "--password-stdin", "-"}, 2, "standard input can be read only once"},
    };
    forEachCliCase(
        refused, [&](const CliCase& c) { return zak(c.args, "klucz\n", {kEnglish}); },
        [&](const CliCase& c, const Outcome& o) {
            EXPECT_EQ(o.out, "") << c.what;
            EXPECT_EQ(snapshot(dir.path()), before) << c.what;
        });
}

// Encrypted bytes are not for the screen: a terminal on standard output refuses the filter before
// a password is asked.
TEST_F(CliScripts, AFilterRefusesATerminalOnStandardOutput)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    for (const char* command : {"encrypt", "decrypt"}) {
        writeFile(io / "stdin", "data");
        Spawned process({command, "-"}, dir.path(), io / "stdin", terminal, io / "stderr", kZak, {kEnglish});
        EXPECT_EQ(process.wait(), 2) << command;
        EXPECT_TRUE(contains(readFile(io / "stderr"), "standard output is a terminal")) << readFile(io / "stderr");
    }
    ::close(master);
    EXPECT_TRUE(listDir(dir.path()).empty());
}
