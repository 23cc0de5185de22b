// morvel-zak's ways of naming files and of reading them: folders taken recursively, lists of
// names (NUL-separated too), cat to stdout, and its two languages.
#include "cli/CliFixture.h"
#include "core/run/Transform.h"

#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Every entry under `dir` by its relative path: a file's contents, "-> target" for a link,
// "<fifo>" for a FIFO; folders are walked, not listed.
void addTree(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>& out)
{
    for (const std::string& name : listDir(dir)) {
        const std::string path = dir + "/" + name;
        struct stat st;
        ::lstat(path.c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            addTree(path, prefix + name + "/", out);
        } else if (S_ISLNK(st.st_mode)) {
            char target[256] = {};
            out[prefix + name] = "-> " + std::string(target, ::readlink(path.c_str(), target, sizeof target - 1));
        } else {
            out[prefix + name] = S_ISFIFO(st.st_mode) ? "<fifo>" : readFile(path);
        }
    }
}

std::map<std::string, std::string> tree(const std::string& dir)
{
    std::map<std::string, std::string> out;
    addTree(dir, "", out);
    return out;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class CliModes : public CliTest {
protected:
    std::string pw() { return passwordFile("klucz\n"); }
};

} // namespace

// A nested tree with a link to a file, a link to a folder, a FIFO and a file already
// encrypted: encrypt -r takes the regular files only, follows no link, never opens the FIFO
// (it would block), and says what it passed over; decrypt -r brings the tree back.
TEST_F(CliModes, RecursionTakesTheRegularFilesOfANestedTreeAndPassesOverLinksAndFifos)
{
    ::mkdir((dir / "d").c_str(), 0755);
    ::mkdir((dir / "d/sub").c_str(), 0755);
    ::mkdir((dir / "d/sub/deeper").c_str(), 0755);
    ::mkdir((dir / "d/empty").c_str(), 0755);
    const std::string big = randomBytes(2 * kTransformBlock + 7, 4);
    const std::map<std::string, std::string> plain = {
        {"d/a.txt", "first"}, {"d/sub/B.Bin", big}, {"d/sub/deeper/c", ""}, {"d/sub/deeper/.hidden", "dot"},
        {"top.txt", "named"},
    };
    for (const auto& [name, bytes] : plain)
        writeFile(dir / name, bytes);
    writeFile(dir / "d/old.zak", xored("older", "klucz"));
    ASSERT_EQ(::symlink("../a.txt", (dir / "d/sub/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir / "d/folder-link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "d/sub/fifo").c_str(), 0600), 0);
    const auto untouched = std::map<std::string, std::string>{{"d/folder-link", "-> sub"},
                                                              {"d/old.zak", xored("older", "klucz")},
                                                              {"d/sub/fifo", "<fifo>"},
                                                              {"d/sub/link.txt", "-> ../a.txt"}};

    Outcome o = zak({"encrypt", "-r", "--password-file", pw(), "d", "top.txt"});
    ASSERT_EQ(o.code, 0) << o.err;
    std::map<std::string, std::string> expected = untouched;
    for (const auto& [name, bytes] : plain)
        expected[name + ".zak"] = xored(bytes, "klucz");
    EXPECT_EQ(tree(dir.path()), expected);
    EXPECT_TRUE(contains(o.err, "pominięto „d/sub/fifo”: potok (FIFO)")) << o.err;
    EXPECT_TRUE(contains(o.err, "pominięto „d/sub/link.txt”: dowiązanie symboliczne")) << o.err;
    EXPECT_TRUE(contains(o.err, "pominięto „d/folder-link”: dowiązanie symboliczne")) << o.err;
    EXPECT_TRUE(contains(o.err, "już kończą się na „.zak” (encrypt nie szyfruje dwa razy; aby to zrobić, podaj je z "
                                "nazwy): 1"))
        << o.err;
    EXPECT_TRUE(contains(o.err, "Zaszyfrowano plików: 5.")) << o.err;

    // decrypt -r takes the names ending in ".zak", in any case; the note goes with --quiet.
    ASSERT_EQ(::rename((dir / "d/a.txt.zak").c_str(), (dir / "d/a.txt.ZaK").c_str()), 0);
    o = zak({"decrypt", "--recursive", "-q", "--password-file", pw(), "d/", "top.txt.zak"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    expected = untouched;
    expected.erase("d/old.zak");
    expected["d/old"] = "older";
    for (const auto& [name, bytes] : plain)
        expected[name] = bytes;
    EXPECT_EQ(tree(dir.path()), expected);
}

// Named on the command line, a link is refused as without -r, and the run with it; a link
// to a folder is entered only when its name ends in "/", as with other tools.
TEST_F(CliModes, RecursionRefusesANamedLinkAndEntersALinkedFolderOnlyWithASlash)
{
    ::mkdir((dir / "d").c_str(), 0755);
    writeFile(dir / "d/a", "plain");
    ASSERT_EQ(::symlink("d", (dir / "link").c_str()), 0);
    Outcome o = zak({"encrypt", "-r", "--password-file", pw(), "link"});
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(contains(o.err, "dowiązaniem symbolicznym do „d”")) << o.err;
    EXPECT_TRUE(contains(o.err, "Nic nie zmieniono.")) << o.err;
    EXPECT_EQ(readFile(dir / "d/a"), "plain");

    o = zak({"encrypt", "-r", "--password-file", pw(), "link/"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(tree(dir.path()),
              (std::map<std::string, std::string>{{"d/a.zak", xored("plain", "klucz")}, {"link", "-> d"}}));

    // Without -r a folder is refused, and the refusal says what would take it.
    for (const char* command : {"encrypt", "decrypt", "cat"}) {
        o = zak({command, "--password-file", pw(), "d"}, {}, {"LANG=C.UTF-8"});
        EXPECT_EQ(o.code, 1) << command << o.err;
        EXPECT_EQ(o.err, "morvel-zak: “d” is a folder; use -r to take the files in it. Nothing changed.\n") << command;
    }
    o = zak({"encrypt", "--password-file", pw(), "d"});
    EXPECT_TRUE(contains(o.err, "„d” jest katalogiem; użyj -r, by wziąć pliki w nim. Nic nie zmieniono.")) << o.err;
    EXPECT_EQ(readFile(dir / "d/a.zak"), xored("plain", "klucz"));
}

TEST_F(CliModes, NamesComeFromAListNulSeparatedOnesMayHoldANewline)
{
    const std::map<std::string, std::string> plain = {
        {"line\nbreak.txt", "one"}, {"trailing space ", "two"}, {"-dash", "three"}, {"plain", "four"}};
    for (const auto& [name, bytes] : plain)
        writeFile(dir / name, bytes);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string stdinText;
        std::vector<std::string> taken;
    };
    const Case cases[] = {
        {"NUL-separated list file",
         {"--null", "--files-from", io / "list"},
         {},
         {"line\nbreak.txt", "trailing space ", "-dash"}},
        {"NUL-separated list on stdin, -0",
         {"-0", "--files-from=-"},
         std::string("line\nbreak.txt\0-dash\0\0", 23),
         {"line\nbreak.txt", "-dash"}},
        {"lines on stdin, an empty one skipped, spaces kept",
         {"--files-from=-"},
         "trailing space \n\n-dash\n",
         {"trailing space ", "-dash"}},
        {"a named file first, then the list", {"plain", "--files-from=-"}, "-dash", {"plain", "-dash"}},
    };
    writeFile(io / "list", std::string("line\nbreak.txt\0trailing space \0-dash", 36));
    for (const Case& c : cases) {
        std::vector<std::string> args = {"encrypt", "--password-file", pw()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = zak(args, c.stdinText);
        ASSERT_EQ(o.code, 0) << c.what << ": " << o.err;
        std::map<std::string, std::string> expected = plain;
        for (const std::string& name : c.taken) {
            expected.erase(name);
            expected[name + ".zak"] = xored(plain.at(name), "klucz");
        }
        EXPECT_EQ(snapshot(dir.path()), expected) << c.what;
        // Back as it was for the next case.
        for (const std::string& name : c.taken) {
            ::unlink((dir / (name + ".zak")).c_str());
            writeFile(dir / name, plain.at(name));
        }
    }
}

TEST_F(CliModes, AListOfFoldersIsWalkedAndABadListTouchesNothing)
{
    ::mkdir((dir / "x").c_str(), 0755);
    writeFile(dir / "x/in", "inside");
    writeFile(dir / "a.zak", xored("plain", "klucz"));
    Outcome o = zak({"encrypt", "-r", "--password-file", pw(), "--files-from=-"}, "x\n");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(readFile(dir / "x/in.zak"), xored("inside", "klucz"));

    const auto before = tree(dir.path());
    forEachCliCase(
        {
            {"missing list", {"decrypt", "--password-file", pw(), "--files-from", io / "none"}, 2, "listy nazw"},
            {"stdin twice", {"decrypt", "--password-stdin", "--files-from=-"}, 2, "tylko raz"},
            {"--null alone", {"decrypt", "--password-file", pw(), "-0", "a.zak"}, 2, "--null"},
            {"a listed name without .zak",
             {"decrypt", "--password-file", pw(), "--files-from=-"},
             2,
             "„in” nie kończy"},
        },
        [&](const CliCase& c) { return zak(c.args, "in\n"); },
        [&](const CliCase& c, const Outcome&) { EXPECT_EQ(tree(dir.path()), before) << c.what; });
}

// cat writes the plain bytes to stdout and changes nothing on disk: the same files, the same
// times, no temporary.
TEST_F(CliModes, CatWritesThePlainBytesAndChangesNothing)
{
    const std::string first = randomBytes(3 * kTransformBlock + 1, 9);
    writeFile(dir / "a.zak", xored(first, "klucz"));
    writeFile(dir / "b.ZAK", xored("second\n", "klucz"));
    writeFile(dir / "empty.zak", "");
    struct stat before;
    ASSERT_EQ(::stat((dir / "a.zak").c_str(), &before), 0);
    const auto files = tree(dir.path());

    Outcome o = zak({"cat", "--password-file", pw(), "a.zak", "empty.zak", "b.ZAK"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(o.out == first + "second\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(tree(dir.path()), files);
    struct stat after;
    ASSERT_EQ(::stat((dir / "a.zak").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);

    // A filter: "-" is an encrypted stream on stdin, the key starting at its first byte.
    o = zak({"cat", "--password-file", pw(), "-"}, xored(first, "klucz"));
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(o.out == first);
    // Its password from the terminal is asked once, like decrypt's (here there is none).
    o = zak({"cat", "a.zak"});
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_EQ(o.out, "");
}

TEST_F(CliModes, CatChecksEveryNameBeforeItWritesAByte)
{
    writeFile(dir / "a.zak", xored("plain", "klucz"));
    ASSERT_EQ(::mkfifo((dir / "f.zak").c_str(), 0600), 0);
    const auto files = tree(dir.path());
    forEachCliCase(
        {
            {"missing file", {"a.zak", "none.zak"}, 1, "„none.zak”: File not found. Nic nie wypisano."},
            {"FIFO, never opened", {"a.zak", "f.zak"}, 1, "„f.zak”: potok (FIFO), nie zwykły plik"},
            {"name without .zak", {"a.zak", "a"}, 2, "„a” nie kończy się na „.zak”"},
            {"--keep means nothing", {"--keep", "a.zak"}, 2, "--keep nie dotyczy polecenia cat"},
            {"stdin twice", {"--password-stdin", "-"}, 2, "tylko raz"},
        },
        [&](const CliCase& c) {
            std::vector<std::string> args = {"cat"};
            if (c.args.front() != "--password-stdin")
                args.insert(args.end(), {"--password-file", pw()});
            args.insert(args.end(), c.args.begin(), c.args.end());
            return zak(args);
        },
        [&](const CliCase& c, const Outcome& o) {
            EXPECT_EQ(o.out, "") << c.what;
            EXPECT_EQ(tree(dir.path()), files) << c.what;
        });
}

// The language is chosen as gettext chooses it, by the locale's name (the Polish locale need not be
// installed): the first of LC_ALL, LC_MESSAGES and LANG that is set, unless a LANGUAGE list names
// Polish or English first; under C or POSIX, LANGUAGE counts for nothing. Quotation marks are
// curly only under a UTF-8 character set.
TEST_F(CliModes, HelpAndMessagesAreEnglishByDefaultAndPolishUnderAPolishLocale)
{
    struct Case {
        std::vector<std::string> env;
        bool polish;
        bool curlyQuotes;
    };
    const Case cases[] = {
        {{"LANG=C"}, false, false},
        {{"LANG=C.UTF-8"}, false, true},
        {{"LANG=pl_PL.UTF-8"}, true, true},
        {{"LANG=pl"}, true, false},
        {{"LC_ALL=C", "LANG=pl_PL.UTF-8"}, false, false},
        {{"LC_MESSAGES=pl_PL", "LANG=en_US.UTF-8"}, true, true},
        {{"LC_ALL=", "LC_MESSAGES=", "LANG=pl_PL.ISO-8859-2"}, true, false},
        {{"LC_CTYPE=pl_PL.ISO-8859-2", "LANG=pl_PL.UTF-8"}, true, false},
        {{"LANG=en_PL.UTF-8"}, false, true},
        {{"LANGUAGE=pl"}, false, false}, // LANGUAGE alone does not choose the locale
        {{"LANG=C.UTF-8", "LANGUAGE=pl"}, false, true},
        {{"LANG=POSIX", "LANGUAGE=pl"}, false, false},
        {{"LANG=en_US.UTF-8", "LANGUAGE=pl:en"}, true, true},
        {{"LANG=en_US.UTF-8", "LANGUAGE=de:pl_PL"}, true, true},
        {{"LANG=pl_PL.UTF-8", "LANGUAGE=en_GB:pl"}, false, true},
        {{"LANG=pl_PL.UTF-8", "LANGUAGE=de:fr"}, false, true}, // no translation in the list: the source's
        {{"LANG=pl_PL.UTF-8", "LANGUAGE="}, true, true},
    };
    writeFile(dir / "a.txt", "plain");
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& e : c.env)
            what += e + " ";
        Outcome o = zak({"--help"}, {}, c.env);
        EXPECT_EQ(o.code, 0) << what;
        EXPECT_EQ(o.out.rfind(c.polish ? "Użycie: morvel-zak encrypt [OPCJE] PLIK..."
                                       : "Usage: morvel-zak encrypt "
                                         "[OPTIONS] FILE...",
                              0),
                  0u)
            << what << o.out;
        EXPECT_TRUE(contains(o.out, c.polish ? "Kody wyjścia:" : "Exit codes:")) << what;
        EXPECT_TRUE(contains(o.out, c.polish ? "--files-from=LISTA" : "--files-from=LIST")) << what;

        o = zak({"decrypt", "a.txt"}, {}, c.env);
        EXPECT_EQ(o.code, 2);
        const std::string curly = c.polish ? "morvel-zak: „a.txt” nie kończy się na „.zak”; nic nie zmieniono\n"
                                             "Pomoc: morvel-zak --help\n"
                                           : "morvel-zak: “a.txt” does not end in “.zak”; nothing changed\n"
                                             "Help: morvel-zak --help\n";
        const std::string ascii = c.polish ? "morvel-zak: \"a.txt\" nie kończy się na \".zak\"; nic nie zmieniono\n"
                                             "Pomoc: morvel-zak --help\n"
                                           : "morvel-zak: \"a.txt\" does not end in \".zak\"; nothing changed\n"
                                             "Help: morvel-zak --help\n";
        EXPECT_EQ(o.err, c.curlyQuotes ? curly : ascii) << what;
    }
    EXPECT_EQ(readFile(dir / "a.txt"), "plain");
}

TEST_F(CliModes, ARunSpeaksEnglishToo)
{
    writeFile(dir / "a", std::string(5000, 'x'));
    Outcome o = zak({"encrypt", "--progress", "--password-file", pw(), "a"}, {}, {"LANG=C.UTF-8"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(contains(o.err, "[1/1] 0 B of 4.9 KiB (0%)  a\n")) << o.err; // a decimal point
    EXPECT_TRUE(contains(o.err, "Files encrypted: 1.\n")) << o.err;
    o = zak({"encrypt", "--password-file", pw(), "a"}, {}, {"LANG=C.UTF-8"});
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(contains(o.err, "morvel-zak: “a”: File not found.\n")) << o.err;
    writeFile(dir / "b", "");
    o = zak({"encrypt", "--password-file", passwordFile("żółw日\n"), "b"}, {}, {"LANG=C.UTF-8"});
    EXPECT_EQ(o.code, 3);
    EXPECT_TRUE(contains(o.err, "the password has the character “日”")) << o.err;
}
