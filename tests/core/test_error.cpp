/*
 * Checks how error codes, errno values and caught exceptions become the codes and texts users
 * read. Tables run from a code to its text, then from errno through codeOfErrno and
 * Error::fromErrno to a code, or to a text of the errno's own where no code fits. The remaining
 * tests replace a text with withText, read an exception back with currentError and end a text with
 * withFullStop.
 */
#include "core/text/Error.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>

using namespace morvel;

TEST(ErrorText, CodesShowTheirTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {32, "I/O error 32"},
        {183, "I/O error 183"},
        {0, "I/O error 0"},
    };
    for (const auto& c : cases) {
        const auto code = static_cast<ErrorCode>(c.code);
        EXPECT_EQ(errorText(code), c.text) << c.code;
        // One side is made a std::string so that the characters are compared; with two char
        // pointers EXPECT_EQ would compare addresses.
        EXPECT_EQ(Error(code).what(), std::string(c.text));
        EXPECT_EQ(test::codeNumber(Error(code).code()), c.code);
    }
}

TEST(ErrorText, ErrnoMapsOntoTheCodesUsersKnow)
{
    const struct {
        int err;
        int code;
    } cases[] = {
        {ENOENT, 2},   {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EINVAL, 3},   {EMFILE, 4},
        {ENFILE, 4},   {EACCES, 5},   {EPERM, 5},        {EROFS, 5},    {EISDIR, 5},
        {ENOSPC, 101}, {EDQUOT, 101}, {EBUSY, 32},       {ETXTBSY, 32}, {EEXIST, 183},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::codeNumber(codeOfErrno(c.err)), c.code) << c.err;
        const Error e = Error::fromErrno(c.err);
        EXPECT_EQ(test::codeNumber(e.code()), c.code) << c.err;
        EXPECT_EQ(e.what(), errorText(static_cast<ErrorCode>(c.code))) << c.err;
        // Several errno values share a code, as EACCES, EPERM, EROFS and EISDIR all give 5, so the
        // kept errno is what still tells them apart.
        EXPECT_EQ(e.systemError(), c.err);
    }
}

TEST(ErrorText, AnErrnoWithoutACodeKeepsItsOwnText)
{
    // EIO is 5, the number of "File access denied": an error of the disk must never read so.
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {EIO, "Input/output error"},
        {EFBIG, "File too large"},
        {ELOOP, "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(codeOfErrno(c.err)) << c.err;
        const Error e = Error::fromErrno(c.err);
        EXPECT_FALSE(e.code()) << c.err;
        EXPECT_EQ(e.systemError(), c.err);
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(errnoText(c.err), c.text);
    }
    // An errno that has a code reads as that code's text: EACCES maps to 5 and so gives the words
    // of code 5.
    EXPECT_EQ(errnoText(EACCES), "File access denied");
}

TEST(ErrorText, AnotherTextKeepsTheCodeAndTheSystemError)
{
    const Error busy = Error::fromErrno(EBUSY).withText("Nie można usunąć pliku");
    EXPECT_STREQ(busy.what(), "Nie można usunąć pliku");
    EXPECT_EQ(test::codeNumber(busy.code()), 32);
    EXPECT_EQ(busy.systemError(), EBUSY);
    const Error io = Error::fromErrno(EIO).withText("x");
    EXPECT_FALSE(io.code());
    EXPECT_EQ(io.systemError(), EIO);
}

TEST(ErrorText, ACaughtErrorReadsAsData)
{
    // currentError takes no argument: it reads the exception being handled, so it is called inside
    // the catch block. A function that throws nothing falls through to the empty report.
    const auto report = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
            return currentError();
        }
        return ErrorReport{};
    };
    const ErrorReport full = report([] { throw Error(ErrorCode::DiskFull); });
    EXPECT_EQ(test::codeNumber(full.code), 101);
    EXPECT_EQ(full.text, "Disk full");
    EXPECT_FALSE(full.cancelled);
    const ErrorReport words = report([] { throw Error("other words"); });
    EXPECT_FALSE(words.code);
    EXPECT_EQ(words.text, "other words");
    EXPECT_FALSE(words.message);
    const ErrorReport exists =
        report([] { throw Error(ErrorCode::AlreadyExists, Message(MessageId::DestExists, {"a"})); });
    EXPECT_EQ(test::codeNumber(exists.code), 183);
    EXPECT_EQ(exists.message, Message(MessageId::DestExists, {"a"}));
    const ErrorReport cancelled = report([] { throw Cancelled(); });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.message->id, MessageId::Cancelled);
    EXPECT_EQ(report([] { throw std::bad_alloc(); }).text, "Out of memory");
    EXPECT_EQ(report([] { throw std::runtime_error("other"); }).text, "other");
    // An int has no what() to quote, so the report falls back to a message of its own.
    EXPECT_EQ(report([] { throw 7; }).message->id, MessageId::UnknownError);
}

// The last character is compared with '.', 0x2E: '/' is 0x2F and gets a stop, '-' is 0x2D and gets
// none. The ć ends in byte 0x87 in UTF-8, negative as a signed char, so comparing signed bytes
// would leave its stop out.
TEST(ErrorText, FullStopOnlyAfterCharactersThatSortAfterIt)
{
    EXPECT_EQ(withFullStop("File not found"), "File not found.");
    EXPECT_EQ(withFullStop("I/O error 183"), "I/O error 183.");
    EXPECT_EQ(withFullStop("Done."), "Done.");
    EXPECT_EQ(withFullStop("(a)"), "(a)");        // ')' sorts before '.'
    EXPECT_EQ(withFullStop("a-"), "a-");          // '-' sorts before '.'
    EXPECT_EQ(withFullStop("x/"), "x/.");         // '/' sorts after '.'
    EXPECT_EQ(withFullStop("zażółć"), "zażółć."); // non-ASCII letters sort after it
    EXPECT_EQ(withFullStop(""), "");
}
