#include "core/text/Error.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace morvel;

TEST(IoErrorText, CodesShowTheirTexts)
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
        EXPECT_EQ(ioErrorText(c.code), c.text) << c.code;
        EXPECT_EQ(IoError(c.code).what(), std::string(c.text));
        EXPECT_EQ(IoError(c.code).code(), c.code);
    }
}

TEST(IoErrorText, ErrnoMapsOntoTheCodesUsersKnow)
{
    const struct {
        int err;
        int code;
    } cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EINVAL, 3}, {EMFILE, 4},    {ENFILE, 4},
        {EACCES, 5}, {EPERM, 5},    {EROFS, 5},        {EISDIR, 5}, {ENOSPC, 101},  {EDQUOT, 101},
        {EBUSY, 32}, {ETXTBSY, 32}, {EEXIST, 183},     {EIO, EIO},  {EFBIG, EFBIG},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ioCodeFromErrno(c.err), c.code) << c.err;
}

TEST(IoErrorText, FullStopOnlyAfterCharactersThatSortAfterIt)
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
