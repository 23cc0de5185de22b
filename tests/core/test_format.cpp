#include "core/text/Format.h"

#include <gtest/gtest.h>

using namespace morvel;

TEST(Format, SizesInBinaryUnitsWithADecimalComma)
{
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {1024, "1,0 KiB"},
        {1536, "1,5 KiB"},
        {6ull << 20, "6,0 MiB"},
        {(3ull << 30) / 2, "1,5 GiB"},
        {5ull << 40, "5,0 TiB"},
        {5ull << 50, "5120,0 TiB"}, // the largest unit keeps growing
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBytes(c.bytes), c.text) << c.bytes;
}

TEST(Format, DurationsInMinutesOrHours)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {-3, "0:00"}, {0, "0:00"}, {4.6, "0:05"}, {65, "1:05"}, {599.4, "9:59"}, {3599.6, "1:00:00"}, {3723, "1:02:03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDuration(c.seconds), c.text) << c.seconds;
}
