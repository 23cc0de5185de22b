// Conditions that the event loop makes true in a while. Qt's QTRY_VERIFY and QTRY_COMPARE report a
// timeout to QTest, which a GoogleTest test never hears of: the test would pass. These wait the same way
// and fail the test.
#pragma once

#include <QTest>

#include <gtest/gtest.h>

namespace morvel::test {

inline constexpr int kEventuallyMs = 5000;

} // namespace morvel::test

#define EXPECT_EVENTUALLY_WITHIN(ms, condition)                                                                        \
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, ms)) << "still false: " #condition

#define EXPECT_EVENTUALLY_EQ_WITHIN(ms, actual, expected)                                                              \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, ms);                                             \
        EXPECT_EQ(actual, expected);                                                                                   \
    } while (0)

#define EXPECT_EVENTUALLY(condition) EXPECT_EVENTUALLY_WITHIN(::morvel::test::kEventuallyMs, condition)
#define EXPECT_EVENTUALLY_EQ(actual, expected)                                                                         \
    EXPECT_EVENTUALLY_EQ_WITHIN(::morvel::test::kEventuallyMs, actual, expected)
