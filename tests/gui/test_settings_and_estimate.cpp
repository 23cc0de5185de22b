// Small models of the window, without a window: reading a settings value whole, and the
// progress window's estimate of the time left.
#include "gui/Settings.h"
#include "gui/ThroughputEstimate.h"
#include "gui/WorkEstimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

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

namespace {

// A run simulated file by file: each file costs `perFile` + `perByte` × its size, times a factor that
// varies from file to file; every `batch` files a folder sync costs `sync`; the first `fastSeconds`
// go `fastFactor` times faster (the disk cache filling). The window looks ten times a second.
struct SimulatedRun {
    std::vector<std::uint64_t> sizes;
    double perFile = 0.2e-3;
    double perByte = 8e-9;
    std::size_t batch = 1000;
    double sync = 0.05;
    double fastSeconds = 0;
    double fastFactor = 1;
};

struct Look {
    double seconds;
    double fraction;
    std::optional<double> left;
    double truth; // seconds the run really still needed
};

std::vector<Look> simulate(const SimulatedRun& run)
{
    std::uint64_t total = 0;
    for (const std::uint64_t s : run.sizes)
        total += s;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.7, 1.3);
    // Each file's start and length first, so that every look knows the truth.
    std::vector<double> took(run.sizes.size());
    double t = 0;
    for (std::size_t i = 0; i < run.sizes.size(); ++i) {
        double d = (run.perFile + run.perByte * static_cast<double>(run.sizes[i])) * jitter(random);
        if ((i + 1) % run.batch == 0)
            d += run.sync;
        if (t < run.fastSeconds)
            d /= run.fastFactor;
        took[i] = d;
        t += d;
    }
    const double end = t;
    WorkEstimate estimate(run.sizes.size(), total);
    std::vector<Look> looks;
    double start = 0;
    double nextLook = 0.1;
    std::uint64_t bytesDone = 0;
    for (std::size_t i = 0; i < run.sizes.size(); ++i) {
        const double stop = start + took[i];
        for (; nextLook < stop; nextLook += 0.1) {
            const double into = nextLook - start;
            const auto partial = static_cast<std::uint64_t>(static_cast<double>(run.sizes[i]) * into / took[i]);
            estimate.at(nextLook, i, bytesDone + partial);
            looks.push_back({nextLook, estimate.fraction(), estimate.secondsLeft(), end - nextLook});
        }
        bytesDone += run.sizes[i];
        estimate.fileDone(stop, took[i], run.sizes[i]);
        start = stop;
    }
    return looks;
}

} // namespace

// Runs simulated file by file: the bar moves for empty files too, no estimate is shown before it can be
// within reason, and from a tenth of the run on the time left is within 30 % of what the run still took.
TEST(WorkEstimate, TheTimeLeftIsWithinReasonFromATenthOfTheRunOn)
{
    constexpr std::uint64_t KiB = 1024;
    std::vector<std::uint64_t> mixed;
    for (int i = 0; i < 10000; ++i) {
        mixed.push_back(4 * KiB);
        mixed.push_back(120 * KiB);
    }
    std::shuffle(mixed.begin(), mixed.end(), std::mt19937(3)); // a folder's name order mixes the sizes
    std::vector<std::uint64_t> mixedWide = mixed;
    for (int i = 0; i < 2000; ++i)
        mixedWide[static_cast<std::size_t>(i) * 10] = i % 2 ? 0 : 4 * KiB * KiB;
    std::vector<std::uint64_t> smallThenBig(10000, 4 * KiB);
    smallThenBig.resize(20000, 120 * KiB);

    const struct {
        const char* name;
        SimulatedRun run;
        double tolerance; // of the time the run still needed
    } cases[] = {
        {"20,000 empty files", {std::vector<std::uint64_t>(20000, 0), 0.15e-3, 0}, 0.3},
        {"4 KiB and 120 KiB mixed", {mixed}, 0.3},
        {"empty to 4 MiB mixed, the cache filling first", {mixedWide, 0.2e-3, 8e-9, 1000, 0.05, 2.0, 3.0}, 0.3},
        {"one file of 1 GiB", {{1024 * KiB * KiB}, 0, 5e-9}, 0.3},
        // Files of one size cannot tell the two costs apart: until the big files come, the estimate
        // takes a file to cost as much as kBytesPerFile bytes. Near the truth here, by that assumption.
        {"10,000 × 4 KiB, then 10,000 × 120 KiB", {smallThenBig}, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Look> looks = simulate(c.run);
        ASSERT_FALSE(looks.empty());
        const double length = looks.back().seconds + looks.back().truth;
        double worst = 0;
        double previous = 0;
        for (const Look& look : looks) {
            EXPECT_GE(look.fraction, previous) << "the bar never goes back, at " << look.seconds;
            previous = look.fraction;
            if (look.seconds < 0.5) {
                EXPECT_FALSE(look.left) << "no estimate before half a second, at " << look.seconds;
            }
            if (look.seconds >= 1.0) {
                EXPECT_TRUE(look.left) << "an estimate from a second on, at " << look.seconds;
            }
            // Within the tolerance of the time the run still needed; near the end, within half a second.
            if (look.seconds >= 0.1 * length && look.left && look.truth > 0.5 / c.tolerance)
                worst = std::max(worst, std::abs(*look.left - look.truth) / look.truth);
            if (look.seconds >= 0.1 * length && look.left && look.truth <= 0.5 / c.tolerance) {
                EXPECT_NEAR(*look.left, look.truth, 0.5) << "at " << look.seconds;
            }
            // The bar follows the work, not the bytes alone.
            const double workDone = 1 - look.truth / length;
            EXPECT_NEAR(look.fraction, workDone, 0.15) << "at " << look.seconds;
        }
        EXPECT_LE(worst, c.tolerance) << "run of " << length << " s";
        std::printf("%s: %.1f s, worst error from a tenth on: %.0f %% of the time still needed\n", c.name, length,
                    100 * worst);
    }
}
