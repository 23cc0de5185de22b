// Small models of the window, without a window: reading a settings value whole, and the
// progress window's estimate of the time left.
#include "gui/Settings.h"
#include "gui/ThroughputEstimate.h"

#include <gtest/gtest.h>

#include <optional>

using namespace morvel;

TEST(SettingsValue, IsReadWholeAsTheUserWroteIt)
{
    const struct {
        const char* file;
        std::optional<QString> value;
    } cases[] = {
        {"[General]\nDefaultPassword=ab,cd\n", QStringLiteral("ab,cd")},
        {"DefaultPassword = ab, cd ;x\\y\n", QStringLiteral("ab, cd ;x\\y")},
        {"[General]\r\nDefaultPassword=Żmija\r\n", QStringLiteral("Żmija")},
        {"\xEF\xBB\xBF"
         "DefaultPassword=bom",
         QStringLiteral("bom")},
        {"[General]\nDefaultPassword=\"  spaced, \\\"quoted\\\" \\\\ \"\n", QStringLiteral("  spaced, \"quoted\" \\ ")},
        {"[General]\nDefaultPassword=\"half\n", QStringLiteral("\"half")},
        {"[General]\nDefaultPassword=a=b\n", QStringLiteral("a=b")},
        {"[General]\nDefaultPassword=\n", QString()},
        {"[General]\nDefaultPassword=first\nDefaultPassword=last\n", QStringLiteral("last")},
        {"; DefaultPassword=comment\n# DefaultPassword=comment\n", std::nullopt},
        {"[Other]\nDefaultPassword=elsewhere\n", std::nullopt},
        {"[Other]\nDefaultPassword=x\n[General]\nDefaultPassword=y\n", QStringLiteral("y")},
        {"[General]\nDefaultPasswordX=no\ndefaultpassword=no\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::iniValue(QByteArray(c.file), QStringLiteral("DefaultPassword")), c.value) << c.file;
}

TEST(ThroughputEstimate, KnowsNothingBeforeHalfASecondOfSamples)
{
    ThroughputEstimate estimate;
    EXPECT_FALSE(estimate.secondsLeft(100));
    estimate.sample(0.0, 0);
    estimate.sample(0.4, 40);
    EXPECT_FALSE(estimate.bytesPerSecond());
    estimate.sample(1.0, 100);
    EXPECT_DOUBLE_EQ(*estimate.bytesPerSecond(), 100.0);
    EXPECT_DOUBLE_EQ(*estimate.secondsLeft(1000), 9.0);
    EXPECT_DOUBLE_EQ(*estimate.secondsLeft(50), 0.0);
}

TEST(ThroughputEstimate, FollowsTheRecentRateAndThenCountsDownSteadily)
{
    // The disk cache takes 100 MB in the first second; the disk then writes 10 MB a second.
    // An average since the start promised 3 s here and then kept growing; the window's
    // average settles on the disk's pace and then only counts down.
    constexpr std::uint64_t MB = 1'000'000;
    constexpr std::uint64_t total = 300 * MB;
    ThroughputEstimate estimate(5.0);
    double previous = 1e9;
    bool settled = false;
    for (int tenth = 0; tenth <= 150; ++tenth) {
        const double t = tenth / 10.0;
        const std::uint64_t done = t <= 1.0 ? static_cast<std::uint64_t>(t * 100 * MB)
                                            : 100 * MB + static_cast<std::uint64_t>((t - 1.0) * 10 * MB);
        estimate.sample(t, done);
        if (t < 6.0)
            continue; // the window still holds the fast start
        const double left = *estimate.secondsLeft(total);
        EXPECT_NEAR(left, static_cast<double>(total - done) / (10 * MB), 1e-6) << "at " << t << " s";
        if (settled) {
            EXPECT_LE(left, previous) << "at " << t << " s";
        }
        previous = left;
        settled = true;
    }
}

TEST(ThroughputEstimate, AShortStallMovesTheEstimateLittle)
{
    // A sync that holds the run for 0.3 s in a steady 10 MB/s: the estimate moves by less
    // than a tenth, where a rate from one sample to the next would have become unknown.
    ThroughputEstimate estimate(5.0);
    std::uint64_t done = 0;
    double before = 0;
    for (int tenth = 0; tenth <= 100; ++tenth) {
        const bool stalled = tenth > 80 && tenth <= 83;
        if (tenth > 0 && !stalled)
            done += 1'000'000;
        estimate.sample(tenth / 10.0, done);
        if (tenth == 80)
            before = *estimate.secondsLeft(200'000'000);
        if (stalled) {
            const double left = *estimate.secondsLeft(200'000'000);
            EXPECT_LT(left / before, 1.1) << "at " << tenth / 10.0 << " s";
        }
    }
}

TEST(ThroughputEstimate, BytesNotYetOnTheDiskCountInTheTimeLeft)
{
    // A steady 10 MB/s. With every byte transformed and the last batch's 50 MB still to be written, the
    // window used to say 0:00 for the whole last phase.
    constexpr std::uint64_t MB = 1'000'000;
    ThroughputEstimate estimate(5.0);
    for (int second = 0; second <= 30; ++second)
        estimate.sample(second, static_cast<std::uint64_t>(second) * 10 * MB);
    const struct {
        std::uint64_t total, pending;
        double left;
    } cases[] = {
        {500 * MB, 0, 20.0},        // 200 MB to transform
        {500 * MB, 30 * MB, 23.0},  // and 30 MB of the done ones to write
        {300 * MB, 50 * MB, 5.0},   // all transformed: the last phase
        {300 * MB, 0, 0.0},         // durable: done
        {300 * MB, 900 * MB, 30.0}, // never more than was done
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(*estimate.secondsLeft(c.total, c.pending), c.left) << c.total << " " << c.pending;
}
