// morvel-zak and a password that does not fit: decrypt and cat leave the files it does not fit
// and go on with the others, --no-check takes them all, recover-password finds the four
// characters that count.
#include "CliFixture.h"
#include "support/Samples.h"

using namespace morvel;
using namespace morvel::test;

namespace {

std::string fixture(const std::string& name)
{
    return readFile(std::string(MORVEL_PASSWORD_FIXTURES) + "/" + name);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class CliPassword : public CliTest {
protected:
    void SetUp() override
    {
        writeFile(dir / "list.txt.zak", xored(kLetter, "Pies"));
        writeFile(dir / "obraz.png.zak", xored(fixture("obraz.png"), "Pies"));
        writeFile(dir / "dane.xyzzy.zak", xored(randomBytes(3000), "Pies")); // a kind nobody judges
    }
};

} // namespace

TEST_F(CliPassword, AWrongPasswordForEveryFileChangesNothing)
{
    const auto before = snapshot(dir.path());
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"decrypt", {"decrypt", "--password-stdin", "list.txt.zak", "obraz.png.zak"}},
        {"decrypt, forced and kept", {"decrypt", "-fk", "--password-stdin", "obraz.png.zak"}},
        {"cat", {"cat", "--password-stdin", "list.txt.zak", "obraz.png.zak"}},
    };
    for (const char* wrong : {"PIES\n", "uzo\n", "Pi3s\n"}) {
        for (const Case& c : cases) {
            const Outcome o = zak(c.args, wrong, {"LC_ALL=C.UTF-8"});
            EXPECT_EQ(o.code, 4) << c.what << ", " << wrong << o.err;
            EXPECT_EQ(o.out, "") << c.what;
            EXPECT_EQ(snapshot(dir.path()), before) << c.what;
        }
    }
    Outcome o = zak({"decrypt", "--password-stdin", "list.txt.zak", "obraz.png.zak"}, "uzo\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.err, "morvel-zak: the password does not seem to fit these files; nothing changed:\n"
                     "  “list.txt.zak”: after decryption it does not look like text\n"
                     "  “obraz.png.zak”: after decryption it does not look like PNG\n"
                     "Check the password (only its first four characters count), or decrypt anyway with "
                     "--no-check.\n");
    o = zak({"cat", "--password-stdin", "list.txt.zak"}, "uzo\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.err, "morvel-zak: the password does not seem to fit these files; nothing was written:\n"
                     "  “list.txt.zak”: after decryption it does not look like text\n"
                     "Check the password (only its first four characters count), or read them anyway with "
                     "--no-check.\n");
    o = zak({"decrypt", "--password-stdin", "obraz.png.zak"}, "uzo\n");
    EXPECT_TRUE(contains(o.err, "„obraz.png.zak”: po rozszyfrowaniu nie wygląda na PNG")) << o.err;
}

// One file of another password among many: the others are decrypted, it is left byte for byte and
// named, and the exit status says so.
TEST_F(CliPassword, AMixedBatchDecryptsTheFilesThatFitAndLeavesTheMisfits)
{
    const std::string other = xored(kLetter, "Kot!");
    writeFile(dir / "inny.txt.zak", other);

    Outcome o =
        zak({"cat", "--password-stdin", "list.txt.zak", "inny.txt.zak", "obraz.png.zak"}, "Pies\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.code, 4) << o.err;
    EXPECT_EQ(o.out, kLetter + fixture("obraz.png")) << "the misfit's bytes are not among them";
    EXPECT_EQ(o.err, "morvel-zak: the password does not seem to fit these files; they were not written:\n"
                     "  “inny.txt.zak”: after decryption it does not look like text\n"
                     "Check the password (only its first four characters count), or read them anyway with "
                     "--no-check.\n");

    o = zak({"decrypt", "--password-stdin", "dane.xyzzy.zak", "inny.txt.zak", "list.txt.zak", "obraz.png.zak"},
            "Pies\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.code, 4) << o.err;
    EXPECT_EQ(o.err, "Files decrypted: 3.\n"
                     "morvel-zak: the password does not seem to fit these files; they were left unchanged:\n"
                     "  “inny.txt.zak”: after decryption it does not look like text\n"
                     "Check the password (only its first four characters count), or decrypt anyway with "
                     "--no-check.\n");
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"dane.xyzzy", "inny.txt.zak", "list.txt", "obraz.png"}));
    EXPECT_EQ(readFile(dir / "inny.txt.zak"), other);
    EXPECT_EQ(readFile(dir / "list.txt"), kLetter);
    EXPECT_EQ(readFile(dir / "obraz.png"), fixture("obraz.png"));

    // Told file by file, a misfit is not among the files decrypted.
    writeFile(dir / "inny2.txt.zak", other);
    writeFile(dir / "list2.txt.zak", xored(kLetter, "Pies"));
    o = zak({"decrypt", "-v", "--password-stdin", "inny2.txt.zak", "list2.txt.zak"}, "Pies\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.code, 4) << o.err;
    EXPECT_EQ(o.err, "“list2.txt.zak”: decrypted into “list2.txt”\n"
                     "Files decrypted: 1.\n"
                     "morvel-zak: the password does not seem to fit these files; they were left unchanged:\n"
                     "  “inny2.txt.zak”: after decryption it does not look like text\n"
                     "Check the password (only its first four characters count), or decrypt anyway with "
                     "--no-check.\n");
    EXPECT_EQ(readFile(dir / "inny2.txt.zak"), other);

    // A failure among the files that fit is what the exit status tells; the misfit is named too.
    writeFile(dir / "zzz.txt.zak", xored(kLetter, "Pies"));
    writeFile(dir / "zzz.txt", "in the way");
    o = zak({"decrypt", "--password-stdin", "inny.txt.zak", "zzz.txt.zak"}, "Pies\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_TRUE(contains(o.err, "they were left unchanged:\n  “inny.txt.zak”")) << o.err;
    EXPECT_EQ(readFile(dir / "inny.txt.zak"), other);
    EXPECT_EQ(readFile(dir / "zzz.txt"), "in the way");
}

TEST_F(CliPassword, TheRightPasswordAndNoCheckDecrypt)
{
    Outcome o = zak({"cat", "--password-stdin", "list.txt.zak"}, "Pies\n");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, kLetter);
    o = zak({"cat", "--no-check", "--password-stdin", "list.txt.zak"}, "uzo\n");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, xored(xored(kLetter, "Pies"), "uzo"));

    o = zak({"decrypt", "-q", "--no-check", "--password-stdin", "list.txt.zak"}, "uzo\n");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(readFile(dir / "list.txt"), xored(xored(kLetter, "Pies"), "uzo"));
    o = zak({"decrypt", "-q", "--password-stdin", "obraz.png.zak", "dane.xyzzy.zak"}, "Pies\n");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(readFile(dir / "obraz.png"), fixture("obraz.png"));

    o = zak({"encrypt", "--no-check", "--password-stdin", "list.txt"}, "Pies\n");
    EXPECT_EQ(o.code, 2) << "--no-check is for decrypt, cat and rekey only";
}

// rekey judges the old password as decrypt does, before anything changes and before the new
// password is asked for.
TEST_F(CliPassword, RekeyChecksTheOldPasswordFirst)
{
    const auto before = snapshot(dir.path());
    const std::string newPw = passwordFile("nowe\n", "new");
    // No terminal and no --new-password-file: asking for the new password would end with 3.
    Outcome o = zak({"rekey", "--password-stdin", "dane.xyzzy.zak", "list.txt.zak", "obraz.png.zak"}, "uzo\n",
                    {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.code, 4) << o.err;
    EXPECT_EQ(o.err, "morvel-zak: the password does not seem to fit these files; nothing changed:\n"
                     "  “list.txt.zak”: after decryption it does not look like text\n"
                     "  “obraz.png.zak”: after decryption it does not look like PNG\n"
                     "Check the password (only its first four characters count), or give the files the new "
                     "password anyway with --no-check.\n");
    EXPECT_EQ(snapshot(dir.path()), before);

    o = zak({"rekey", "-q", "--password-stdin", "--new-password-file", newPw, "list.txt.zak", "obraz.png.zak"},
            "Pies\n");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(readFile(dir / "list.txt.zak"), xored(kLetter, "nowe"));
    EXPECT_EQ(readFile(dir / "obraz.png.zak"), xored(fixture("obraz.png"), "nowe"));

    // --no-check goes on with a password that does not fit: both keys are applied as given.
    o = zak({"rekey", "-q", "--no-check", "--password-stdin", "--new-password-file", newPw, "list.txt.zak"}, "uzo\n");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(readFile(dir / "list.txt.zak"), xored(xored(xored(kLetter, "nowe"), "uzo"), "nowe"));
}

TEST_F(CliPassword, RecoverPasswordFindsTheFourCharactersThatCount)
{
    struct Case {
        const char* file;
        std::string out;
    };
    const Case cases[] = {{"list.txt.zak", "Pies\n"}, {"obraz.png.zak", "Pies\n"}};
    for (const Case& c : cases) {
        const Outcome o = zak({"recover-password", c.file});
        EXPECT_EQ(o.code, 0) << c.file << ": " << o.err;
        EXPECT_EQ(o.out, c.out) << c.file;
    }
    // Polish characters come out as the user types them; the first four are all there is.
    writeFile(dir / "żółw.txt.zak", xored(kLetter, kPolishBytes));
    Outcome o = zak({"recover-password", "żółw.txt.zak"});
    EXPECT_EQ(o.out, kPolishUtf8 + "\n") << o.err;
    // What it prints is a password that decrypts the file.
    o = zak({"cat", "--password-file", passwordFile(o.out), "żółw.txt.zak"});
    EXPECT_EQ(o.out, kLetter);
    // Key bytes that are not characters one can type: hexadecimal.
    writeFile(dir / "raw.png.zak", xored(fixture("obraz.png"), std::string("\x01\x02\x03\x04", 4)));
    o = zak({"recover-password", "-q", "raw.png.zak"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "01 02 03 04\n");
    EXPECT_EQ(o.err, "");

    o = zak({"recover-password", "dane.xyzzy.zak"});
    EXPECT_EQ(o.code, 5);
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(contains(o.err, "„dane.xyzzy.zak”")) << o.err;
    EXPECT_EQ(zak({"recover-password", "list.txt.zak", "obraz.png.zak"}).code, 2);
    EXPECT_EQ(zak({"recover-password", "brak.txt.zak"}).code, 1);
}

TEST_F(CliPassword, RecoverPasswordSaysWhenItIsNotSure)
{
    // Numbers only: a key byte that swaps digits among themselves leaves numbers, so no key is sure.
    std::string numbers;
    for (int i = 0; numbers.size() < 3000; ++i)
        numbers += std::to_string(100000 + i * 7919 % 900000) + ',' + std::to_string(i % 97) + '\n';
    writeFile(dir / "liczby.csv.zak", xored(numbers, "Pies"));
    const Outcome o = zak({"recover-password", "liczby.csv.zak"}, "", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.code, 6) << o.err;
    EXPECT_EQ(o.out, "") << "no key on standard output that may be wrong";
    EXPECT_TRUE(contains(o.err, "not sure of the password")) << o.err;
    EXPECT_TRUE(contains(o.err, "\n  \"")) << "candidates, one a line: " << o.err;
    EXPECT_TRUE(contains(o.err, "text: \"")) << "with what each makes of the file: " << o.err;
}
