/*
 * Runs transformFile and Key on files in a temporary directory and compares the output with what
 * the helper xored gives for the same bytes and password. Password text goes through
 * passwordBytes, Key cuts or repeats the result to a pattern of four bytes, and transformFile
 * applies that pattern to the source. The later tests make a run fail, get refused or be
 * cancelled, then check the error, the source, the old destination and the directory listing,
 * where a forgotten temporary would show. Faults are armed just before the run they are meant for
 * and must be cleared before the next one.
 */
#include "core/cipher/Key.h"
#include "core/fs/File.h"
#include "core/fs/FileFaults.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/run/Transform.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace morvel;
using namespace morvel::test;

namespace {

class TransformTest : public ::testing::Test {
protected:
    // Faults are set through free functions, not held by the fixture, so they would outlast a test
    // that an ASSERT leaves early and hit the next one.
    void TearDown() override { faults::clear(); }
    TempDir dir;
};

} // namespace

TEST_F(TransformTest, FollowsTheRuleForEveryLengthAndPassword)
{
    // In Windows-1250 these are 1, 2, 3, 4, 5 and 3 bytes long: shorter than the pattern, exactly
    // as long, and longer, where the last letter of "Hasło" has no effect.
    const QString passwords[] = {QStringLiteral("k"),    QStringLiteral("ab"),    QStringLiteral("xyz"),
                                 QStringLiteral("żółw"), QStringLiteral("Hasło"), QStringLiteral("uzo")};
    // 0 to 9 meet every remainder of a division by four, the empty file included. The last two end
    // in a partial block, one with 3 bytes in it and one a single byte short of full.
    std::vector<std::size_t> lengths = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kTransformBlock + 3, 3 * kTransformBlock - 1};
    for (const QString& password : passwords) {
        const std::string pw = passwordBytes(password);
        for (std::size_t length : lengths) {
            const std::string plain = randomBytes(length, static_cast<unsigned>(length) + 7);
            writeFile(dir / "plain", plain);
            transformFile(dir / "plain", dir / "plain.zak", Key(pw));
            const std::string enc = readFile(dir / "plain.zak");
            ASSERT_EQ(enc, xored(plain, pw)) << password.toStdString() << " length " << length;
            // There is no separate decrypting call: XOR with the same pattern undoes itself, so
            // the second run must give the plain bytes back.
            transformFile(dir / "plain.zak", dir / "back", Key(pw));
            ASSERT_EQ(readFile(dir / "back"), plain) << "round trip, length " << length;
        }
    }
}

TEST(KeyPattern, RepeatsEveryFourBytesWhateverTheLength)
{
    const struct {
        const char* password;
        const char* pattern;
    } cases[] = {{"a", "aaaa"}, {"ab", "abab"}, {"abc", "abca"}, {"abcd", "abcd"}, {"abcdefgh", "abcd"}};
    for (const auto& c : cases) {
        const Key key(c.password);
        // The password repeats only until four bytes are filled, and then those four repeat. "abc"
        // gives "abca", so the fifth byte of a file meets 'a' again, not the 'b' that a period of
        // three would give.
        EXPECT_EQ(std::string(key.pattern().begin(), key.pattern().end()), c.pattern) << c.password;
        // Same pattern, same output: passwords that agree in their first four characters
        // give identical files.
        std::string a(37, '\0'), b(37, '\0');
        // XOR with zero leaves the key byte itself, so the buffer shows the pattern as applied. 37
        // is nine patterns and one byte, which also covers an unfinished last repeat.
        key.apply(reinterpret_cast<std::uint8_t*>(a.data()), a.size(), 0);
        Key(c.pattern).apply(reinterpret_cast<std::uint8_t*>(b.data()), b.size(), 0);
        EXPECT_EQ(a, b) << "zero bytes become the key characters";
    }
}

TEST(KeyPattern, OffsetsThatAreNotAMultipleOfFourLineUp)
{
    // Four different characters, so that a pattern started at the wrong place changes the bytes.
    const Key key("wxyz");
    std::string whole = randomBytes(101);
    std::string pieces = whole;
    key.apply(reinterpret_cast<std::uint8_t*>(whole.data()), whole.size(), 0);
    // Steps of 7 start at offsets 0, 7, 14 and 21, which are 0, 3, 2 and 1 modulo four, so each
    // phase of the pattern is met. The piece at 7 must begin with 'z', the pattern's byte 3. The
    // last piece, at 98, has only 3 bytes.
    for (std::size_t at = 0; at < pieces.size(); at += 7)
        key.apply(reinterpret_cast<std::uint8_t*>(pieces.data() + at), std::min<std::size_t>(7, pieces.size() - at),
                  at);
    EXPECT_EQ(whole, pieces);
}

TEST(Password, CharactersWithoutAWindows1250ByteAreRefused)
{
    EXPECT_EQ(passwordBytes(QStringLiteral("Ł")), "\xA3");
    try {
        passwordBytes(QStringLiteral("密码"));
        FAIL();
    } catch (const Error& e) {
        ASSERT_TRUE(e.message());
        EXPECT_EQ(e.message()->id, MessageId::PasswordCharacter);
        // The message names the first character that has no byte, not the whole password.
        EXPECT_EQ(e.message()->cause, "密");
    }
}

TEST_F(TransformTest, OnlyADestinationOfExactlyThatNameIsReplaced)
{
    writeFile(dir / "a.txt", "new contents");
    writeFile(dir / "a.txt.zak", "old");
    writeFile(dir / "A.TXT.zak", "another file");
    transformFile(dir / "a.txt", dir / "a.txt.zak", Key("k"));
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"A.TXT.zak", "a.txt", "a.txt.zak"}));
    EXPECT_EQ(readFile(dir / "a.txt.zak"), xored("new contents", "k"));
    EXPECT_EQ(readFile(dir / "A.TXT.zak"), "another file");
    // Only "a.txt" exists, so the source "A.TXT" must be reported as not found, with the same code
    // 2 as a missing file, and not be matched regardless of case.
    EXPECT_EQ(ioCodeOf([&] { transformFile(dir / "A.TXT", dir / "A.TXT.ZAK", Key("k")); }), 2)
        << "another spelling is not the file";
}

TEST_F(TransformTest, AFailureLeavesTheSourceAndTheOldDestinationIntact)
{
    const std::string plain = randomBytes(3 * kTransformBlock + 5);
    writeFile(dir / "src", plain);
    writeFile(dir / "dst", "previous");
    // The first block gets through and the failure comes 100 bytes into the second. By then output
    // exists, so an untouched "dst" shows that the new bytes were not going into it.
    faults::failWritesAfter(kTransformBlock + 100, ENOSPC);
    EXPECT_EQ(ioCodeOf([&] { transformFile(dir / "src", dir / "dst", Key("pw")); }), 101);
    faults::clear();
    EXPECT_EQ(readFile(dir / "src"), plain);
    EXPECT_EQ(readFile(dir / "dst"), "previous");
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"dst", "src"})) << "no temporary left behind";
}

TEST_F(TransformTest, RefusalsComeBeforeAnythingIsWritten)
{
    writeFile(dir / "src", "data");
    writeFile(dir / "ro", "read-only");
    makeReadOnly(dir / "ro");
    // On POSIX, renaming over a file needs write permission on the directory only, so the
    // read-only mode of the destination protects it only if it is checked separately.
    EXPECT_EQ(ioCodeOf([&] { transformFile(dir / "src", dir / "ro", Key("p")); }), 5);
    EXPECT_EQ(readFile(dir / "ro"), "read-only");

    EXPECT_EQ(ioCodeOf([&] { transformFile(dir / "missing", dir / "out", Key("p")); }), 2);
    EXPECT_FALSE(exists(dir / "out"));

    // The same file through a hard link would be destroyed.
    ::link((dir / "src").c_str(), (dir / "hard").c_str());
    // Both names lead to one inode, so comparing the paths would not reveal that source and
    // destination are the same file.
    EXPECT_EQ(ioCodeOf([&] { transformFile(dir / "src", dir / "hard", Key("p")); }), 5);
    EXPECT_EQ(readFile(dir / "src"), "data");

    TransformOptions noReplace;
    noReplace.replaceExisting = false;
    writeFile(dir / "exists", "e");
    // An existing destination has its own code when replacing is switched off, distinct from the 5
    // of the two refusals above.
    EXPECT_EQ(ioCodeOf([&] { transformFile(dir / "src", dir / "exists", Key("p"), noReplace); }), 183);
    // The listing covers all four refusals at once: neither "out" nor a temporary may have
    // appeared.
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"exists", "hard", "ro", "src"}));
}

TEST_F(TransformTest, TheDestinationIsNeverMoreOpenThanTheSource)
{
    writeFile(dir / "private", "secret");
    ::chmod((dir / "private").c_str(), 0600);
    transformFile(dir / "private", dir / "private.zak", Key("p"));
    EXPECT_EQ(modeOf(dir / "private.zak"), 0600u);
    writeFile(dir / "ro", "r");
    ::chmod((dir / "ro").c_str(), 0440);
    TransformOptions reading;
    // Mode 0440 denies writing even to the owner, so this source can be opened for reading only.
    reading.openSourceForWriting = false;
    transformFile(dir / "ro", dir / "ro.zak", Key("p"), reading);
    EXPECT_EQ(modeOf(dir / "ro.zak"), 0440u);
}

TEST_F(TransformTest, CancelStopsAndRemovesTheTemporary)
{
    struct CancelAfterFirstBlock : TransformObserver {
        int blocks = 0;
        void bytesDone(std::uint64_t) override { ++blocks; }
        // False until the first bytesDone call, so the run gets under way before it is stopped.
        // With four blocks in the file there is still work left at that point.
        bool cancelRequested() override { return blocks >= 1; }
    } observer;
    writeFile(dir / "big", randomBytes(4 * kTransformBlock));
    EXPECT_THROW(transformFile(dir / "big", dir / "big.zak", Key("p"), {}, &observer), Cancelled);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"big"}));
}

TEST_F(TransformTest, WriteBehindKeepsTheBytesOfTheRule)
{
    // Windows of one block and of one and a half: write-back starts at every block, or on
    // blocks that end past a window; the bytes must not care.
    const std::uint64_t windows[] = {kTransformBlock, kTransformBlock * 3 / 2};
    const std::size_t lengths[] = {kTransformBlock - 1, kTransformBlock, 2 * kTransformBlock + 1,
                                   5 * kTransformBlock + 3};
    for (const std::uint64_t window : windows) {
        RunTuning tuning;
        tuning.writeBehind = window;
        for (const std::size_t length : lengths) {
            const std::string plain = randomBytes(length, static_cast<unsigned>(length));
            writeFile(dir / "plain", plain);
            // Key takes the literal's bytes as they are, without passwordBytes. In UTF-8 the
            // fourth byte is then the first half of "ł". xored gets the same literal, so both
            // sides still use one pattern.
            transformFile(dir / "plain", dir / "plain.zak", Key("Hasło"), {}, nullptr, tuning);
            // ASSERT_EQ would print both strings on a mismatch, and these can be several blocks
            // long.
            ASSERT_TRUE(readFile(dir / "plain.zak") == xored(plain, "Hasło"))
                << "window " << window << " length " << length;
        }
    }
}

TEST_F(TransformTest, ABlockWrittenInRequestsKeepsTheBytesOfTheRule)
{
    // Requests that divide the block, that do not (1000 bytes), and the whole block (0).
    const std::size_t requests[] = {kWriteRequest, 1000, 0};
    // The first length fits in one request, the second leaves a single byte for another, and the
    // last two carry on into a further block.
    const std::size_t lengths[] = {kWriteRequest - 1, kWriteRequest + 1, kTransformBlock + 3, 2 * kTransformBlock + 1};
    for (const std::size_t request : requests) {
        RunTuning tuning;
        tuning.writeRequest = request;
        for (const std::size_t length : lengths) {
            const std::string plain = randomBytes(length, static_cast<unsigned>(length + request));
            writeFile(dir / "plain", plain);
            transformFile(dir / "plain", dir / "plain.zak", Key("żółw"), {}, nullptr, tuning);
            ASSERT_TRUE(readFile(dir / "plain.zak") == xored(plain, "żółw"))
                << "request " << request << " length " << length;
        }
    }
}

TEST_F(TransformTest, AFailureInsideTheWriteBehindLeavesTheSourceAndNoTemporary)
{
    // With a window of one block, write-back starts after every block, so a failure always
    // meets windows under way; without one, the disk reports only to fdatasync.
    const struct {
        const char* what;
        std::uint64_t window;
        std::int64_t writeFailsAfter; // -1: every write succeeds
        bool flushFails;
    } cases[] = {
        {"write fails in the first window", kTransformBlock, 1000, false},
        {"write fails in a block's second request", kTransformBlock, kWriteRequest + 100, false},
        {"write fails after write-back started", kTransformBlock, kTransformBlock + 100, false},
        {"write fails while the window before is waited for", kTransformBlock, 3 * kTransformBlock + 100, false},
        {"the disk fails a window written back", kTransformBlock, -1, true},
        {"the disk fails the fdatasync", 0, -1, true},
    };
    const std::string plain = randomBytes(5 * kTransformBlock + 7);
    for (const auto& c : cases) {
        writeFile(dir / "src", plain);
        writeFile(dir / "dst", "previous");
        RunTuning tuning;
        tuning.writeBehind = c.window;
        // Each row arms exactly one of the two faults, so the error can be traced to the stage
        // named in "what".
        if (c.writeFailsAfter >= 0)
            faults::failWritesAfter(c.writeFailsAfter, ENOSPC);
        // The fragment matches the temporary's name, which is built from "dst" and lies in the
        // same directory, so flushes of other files are not affected.
        if (c.flushFails)
            faults::failFlushOf("/.dst.morvel-tmp.", ENOSPC);
        EXPECT_EQ(ioCodeOf([&] { transformFile(dir / "src", dir / "dst", Key("pw"), {}, nullptr, tuning); }), 101)
            << c.what;
        // TearDown runs only after the last row, so each round has to clear its own fault before
        // the next one writes its files.
        faults::clear();
        EXPECT_TRUE(readFile(dir / "src") == plain) << c.what;
        EXPECT_EQ(readFile(dir / "dst"), "previous") << c.what;
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"dst", "src"})) << c.what << ": no temporary left";
    }
}

TEST_F(TransformTest, AnIOErrorOfTheDiskReadsAsOneNotAsAccessDenied)
{
    // EIO is errno 5, and 5 is also the code of "File access denied": a failing disk must
    // still say what it is, wherever the file layer meets it.
    const struct {
        const char* what;
        std::uint64_t window;
        bool write; // else the disk fails a flush
    } cases[] = {
        {"a write", 0, true},
        {"a window written back", kTransformBlock, false},
        {"the fdatasync", 0, false},
    };
    const std::string plain = randomBytes(3 * kTransformBlock + 7);
    for (const auto& c : cases) {
        writeFile(dir / "src", plain);
        RunTuning tuning;
        tuning.writeBehind = c.window;
        if (c.write)
            faults::failWritesAfter(kTransformBlock + 100, EIO);
        else
            faults::failFlushOf("/.dst.morvel-tmp.", EIO);
        try {
            transformFile(dir / "src", dir / "dst", Key("pw"), {}, nullptr, tuning);
            // ADD_FAILURE lets the loop go on. FAIL would return at once, skipping the clearing of
            // the fault and the remaining rows.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Input/output error") << c.what;
            // The error must carry no code of the program's own, only the errno. If EIO were
            // passed on as code 5, the user would read "File access denied".
            EXPECT_FALSE(e.code()) << c.what;
            EXPECT_EQ(e.systemError(), EIO) << c.what;
        }
        faults::clear();
        EXPECT_TRUE(readFile(dir / "src") == plain) << c.what;
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"src"}) << c.what << ": no temporary left";
    }
}
