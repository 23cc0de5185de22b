// The benchmark: morvel-zak side by side with cp, sync and rm, alternated within one run and
// given as ratios with their spread; peak memory against file size and file count; with
// --tune, the measurements behind the write-behind window, the block size, the way files are
// made durable, the write request and the threads that close deleted sources. Not a test: it
// prints tables.
#include "BenchSupport.h"
#include "core/cipher/Key.h"
#include "core/fs/FileSystem.h"
#include "core/run/Run.h"
#include "core/run/Transform.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef MORVEL_ZAK_PATH
#define MORVEL_ZAK_PATH ""
#endif

using namespace morvel;
using namespace morvel::bench;

namespace {

constexpr std::uint64_t kMiB = 1ull << 20;
const char* const kPasswordUtf8 = "żółw";

struct Settings {
    std::uint64_t sizeMiB = 1024;
    std::string dir;
    int repeat = 5;
    std::string zak;
    bool single = true;
    bool many = true;
    std::size_t tree = 0; // files of the recursive run's tree; 0: no tree row
    std::string tune;     // "window", "block", "durability", "request", "deletion", comma-separated; empty: the targets
    bool verbose = false;
};

bool gVerbose = false; // every run's time as it is measured

// One way of doing the job: set up (not timed), the timed work, and clean-up (not timed).
struct Method {
    std::string name;
    std::function<void()> run;
    std::function<void()> prepare = [] {};
    std::function<void()> cleanup = [] {};
    std::string reads = {};         // the large file it reads, which should be in the page cache
    std::vector<double> times = {}; // one per round
    double leastCached = 1;         // the least share of `reads` in the page cache at a start
};

// Runs every method once per round, round after round, so that a slow moment of the machine
// hits them all alike. The order turns by one place every two rounds and every other round is
// reversed, so every method takes every place and no method always follows the same one: on a
// virtual disk the method after a large deletion or flush can pay for it. Each run starts from
// the same state: nothing dirty (sync()), and a pause of three seconds, so that a virtual
// machine that hands freed memory back to its host (free page reporting waits two seconds) has
// done so before, never during, the run it would slow.
void measure(const std::vector<Method*>& methods, int repeat)
{
    for (int round = 0; round < repeat; ++round) {
        std::vector<Method*> order = methods;
        std::rotate(order.begin(), order.begin() + (round / 2) % order.size(), order.end());
        if (round % 2 == 1)
            std::reverse(order.begin(), order.end());
        for (Method* m : order) {
            m->prepare();
            ::sync();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const double cached = m->reads.empty() ? 1 : cachedShare(m->reads);
            m->leastCached = std::min(m->leastCached, cached);
            m->times.push_back(timed(m->run));
            if (gVerbose)
                std::printf("    round %d  %-36s %.3f s  (%.0f %% of its input cached)\n", round + 1, m->name.c_str(),
                            m->times.back(), 100 * cached);
            m->cleanup();
            ::sync();
        }
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// reference time / our time, round by round: above 1 we are faster.
std::vector<double> ratios(const Method& reference, const Method& ours)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < ours.times.size() && i < reference.times.size(); ++i)
        r.push_back(reference.times[i] / ours.times[i]);
    return r;
}

struct Comparison {
    std::string row;
    const Method* reference;
    const Method* ours;
    double target; // 0: none
};

void printHeader()
{
    std::printf("  %-40s %-36s %9s %9s %7s %13s %8s\n", "row", "reference", "ref s", "morvel s", "ratio", "min-max",
                "target");
}

// Median times, and the median and range of the per-round ratios.
void printComparison(const Comparison& c)
{
    const std::vector<double> r = ratios(*c.reference, *c.ours);
    const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
    char range[32];
    std::snprintf(range, sizeof range, "%.2f-%.2f", *lo, *hi);
    char target[32] = "";
    if (c.target > 0)
        std::snprintf(target, sizeof target, ">= %.2f %s", c.target, median(r) >= c.target ? "met" : "NOT met");
    std::printf("  %-40s %-36s %9.3f %9.3f %7.2f %13s %s\n", c.row.c_str(), c.reference->name.c_str(),
                median(c.reference->times), median(c.ours->times), median(r), range, target);
}

void printLoad(const char* when)
{
    std::printf("  load average %s: %s\n", when, loadAverage().c_str());
}

void checkStatus(const ProcessResult& r, const std::string& what)
{
    if (r.status != 0)
        die(what + " failed with status " + std::to_string(r.status));
}

void run(const std::vector<std::string>& argv)
{
    checkStatus(runProcess(argv), argv.front());
}

std::string findZak(const Settings& s)
{
    if (!s.zak.empty())
        return s.zak;
    const std::string candidates[] = {programDir() + "/morvel-zak", programDir() + "/../bin/morvel-zak",
                                      MORVEL_ZAK_PATH};
    for (const std::string& c : candidates) {
        if (!c.empty() && ::access(c.c_str(), X_OK) == 0)
            return c;
    }
    return {};
}

std::string fileName(std::size_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "/f%05zu.dat", i);
    return name;
}

// Writes `count` files of `size` bytes into `dir`; durable by the sync() before timing.
void makeFiles(const std::string& dir, std::size_t count, std::uint64_t size)
{
    makeDir(dir);
    for (std::size_t i = 0; i < count; ++i)
        writeRandomFile(dir + fileName(i), size, i + 1, false);
}

std::vector<std::string> zakEncrypt(const std::string& zak, const std::string& passwordFile,
                                    std::vector<std::string> files, bool keep = false)
{
    std::vector<std::string> argv = {zak, "encrypt", "-q", "--password-file", passwordFile};
    if (keep)
        argv.push_back("--keep");
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

std::vector<std::string> namesIn(const std::string& dir, std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(dir + fileName(i));
    return names;
}

struct Context {
    Settings settings;
    std::string work;
    std::string zak;
    std::string passwordFile;
    Key key;
};

// One large file: the whole command (transform, durable, source deleted) against cp + sync +
// rm of a fresh copy of the same file, and the command with --keep against cp + sync.
void singleFile(const Context& x, const std::string& source)
{
    const std::string input = x.work + "/input.bin";
    auto freshCopy = [&] { copyPlain(source, input, 1 << 20, false); };
    auto removeAll = [&] {
        for (const char* suffix : {"", ".zak", ".cp"})
            removePath(input + suffix);
    };
    Method cpRm{"cp + sync + rm", [&] {
                    run({"cp", input, input + ".cp"});
                    run({"sync"});
                    run({"rm", input});
                }};
    cpRm.prepare = freshCopy;
    cpRm.cleanup = removeAll;
    cpRm.reads = input;
    Method full{"morvel-zak encrypt", [&] { run(zakEncrypt(x.zak, x.passwordFile, {input})); }};
    full.prepare = freshCopy;
    full.cleanup = removeAll;
    full.reads = input;

    // A virtual machine may drop a file from the page cache between runs: read it again first.
    auto cacheSource = [&] { readWhole(source); };
    const std::string out = x.work + "/out.bin";
    Method cpSync{"cp + sync", [&] {
                      run({"cp", source, out});
                      run({"sync"});
                  }};
    cpSync.prepare = cacheSource;
    cpSync.cleanup = [&] { removePath(out); };
    cpSync.reads = source;
    // Stricter: only the copy is flushed, never other programs' data.
    Method cpSyncFile{"cp + sync FILE (fsync of the copy)", [&] {
                          run({"cp", source, out});
                          run({"sync", out});
                      }};
    cpSyncFile.prepare = cacheSource;
    cpSyncFile.cleanup = [&] { removePath(out); };
    cpSyncFile.reads = source;
    Method keep{"morvel-zak encrypt --keep", [&] { run(zakEncrypt(x.zak, x.passwordFile, {source}, true)); }};
    keep.prepare = cacheSource;
    keep.cleanup = [&] { removePath(source + ".zak"); };
    keep.reads = source;

    const std::string what = formatSize(x.settings.sizeMiB * kMiB);
    std::printf("\nOne file of %s, source in the page cache, %d rounds alternated...\n", what.c_str(),
                x.settings.repeat);
    std::fflush(stdout);
    printLoad("before");
    measure({&cpRm, &full, &cpSync, &cpSyncFile, &keep}, x.settings.repeat);
    printLoad("after");
    double leastCached = 1;
    for (const Method* m : {&cpRm, &full, &cpSync, &cpSyncFile, &keep})
        leastCached = std::min(leastCached, m->leastCached);
    std::printf("  the file read, in the page cache at the start of a run: at least %.0f %%\n", 100 * leastCached);
    printHeader();
    printComparison({what + ": encrypt (source deleted)", &cpRm, &full, 1.0});
    printComparison({what + ": encrypt --keep", &cpSync, &keep, 1.05});
    printComparison({what + ": encrypt --keep", &cpSyncFile, &keep, 0});
}

// Many files in a folder, written afresh before every run; the folder and its copy are removed
// after it. The reference for every way of encrypting them is cp -r + sync + rm -r.
struct FolderOfFiles {
    std::string in;
    std::string out;
    std::size_t count;
    std::uint64_t size;

    Method method(std::string name, std::function<void()> work) const
    {
        Method m{std::move(name), std::move(work)};
        m.prepare = [in = in, count = count, size = size] { makeFiles(in, count, size); };
        m.cleanup = [in = in, out = out] {
            removePath(in);
            removePath(out);
        };
        return m;
    }
    Method reference() const
    {
        return method("cp -r + sync + rm -r", [in = in, out = out] {
            run({"cp", "-r", in, out});
            run({"sync"});
            run({"rm", "-r", in});
        });
    }
};

// Many files in a folder: the whole command over all of them against cp -r + sync + rm -r.
void manyFiles(const Context& x, std::size_t count, std::uint64_t size)
{
    const FolderOfFiles folder{x.work + "/in", x.work + "/out", count, size};
    Method reference = folder.reference();
    const std::vector<std::string> argv = zakEncrypt(x.zak, x.passwordFile, namesIn(folder.in, count));
    Method full = folder.method("morvel-zak encrypt", [&] { run(argv); });

    const std::string what = std::to_string(count) + " x " + formatSize(size);
    std::printf("\n%s, fresh files for every run, %d rounds alternated...\n", what.c_str(), x.settings.repeat);
    std::fflush(stdout);
    printLoad("before");
    measure({&reference, &full}, x.settings.repeat);
    printLoad("after");
    printHeader();
    printComparison({what + ": encrypt (sources deleted)", &reference, &full, 1.0});
}

// What the password check costs a decryption of many small files of no known kind (judged by content
// against every format, the system's magic and text: its most expensive case), against --no-check on
// the same files. Encrypted afresh, untimed, before every run.
void checkCost(const Context& x, std::size_t count, std::uint64_t size)
{
    const std::string in = x.work + "/check";
    std::vector<std::string> encrypted;
    for (const std::string& name : namesIn(in, count))
        encrypted.push_back(name + ".zak");
    const auto decrypt = [&](std::string name, bool check) {
        std::vector<std::string> argv = {x.zak, "decrypt", "-q", "--password-file", x.passwordFile};
        if (!check)
            argv.push_back("--no-check");
        argv.insert(argv.end(), encrypted.begin(), encrypted.end());
        Method m{std::move(name), [argv] { run(argv); }};
        m.prepare = [&x, in, count, size] {
            makeFiles(in, count, size);
            run(zakEncrypt(x.zak, x.passwordFile, namesIn(in, count)));
        };
        m.cleanup = [in] { removePath(in); };
        return m;
    };
    Method unchecked = decrypt("morvel-zak decrypt --no-check", false);
    Method checked = decrypt("morvel-zak decrypt", true);

    const std::string what = std::to_string(count) + " x " + formatSize(size);
    std::printf("\n%s, the password check, %d rounds alternated...\n", what.c_str(), x.settings.repeat);
    std::fflush(stdout);
    printLoad("before");
    measure({&unchecked, &checked}, x.settings.repeat);
    printLoad("after");
    printHeader();
    // The target: the check costs at most 5 %.
    printComparison({what + ": decrypt, checked", &unchecked, &checked, 1 / 1.05});
}

// Peak memory of the whole command against file size and file count: equal figures show that
// memory grows with neither.
ProcessResult zakPeak(const Context& x, const std::vector<std::string>& files)
{
    const ProcessResult r = peakMemory(zakEncrypt(x.zak, x.passwordFile, files));
    checkStatus(r, "morvel-zak");
    return r;
}

double mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

void memoryOfSize(const Context& x, const std::string& big)
{
    const std::string copy = x.work + "/rss.bin";
    auto peak = [&](const std::string& file) {
        copyPlain(file, copy, 1 << 20, false);
        const long kib = zakPeak(x, {copy}).peakRssKiB;
        removePath(copy + ".zak");
        return kib;
    };
    const std::string small = x.work + "/small.bin";
    writeRandomFile(small, 16 * kMiB, 7);
    const long smallFile = peak(small);
    removePath(small);
    const long bigFile = peak(big);
    std::printf("\nPeak memory of morvel-zak encrypt (VmHWM at exit): one file of 16 MiB %.1f MiB, of %s %.1f MiB\n",
                mib(smallFile), formatSize(x.settings.sizeMiB * kMiB).c_str(), mib(bigFile));
}

void memoryOfCount(const Context& x)
{
    const std::string in = x.work + "/rss";
    auto peak = [&](std::size_t count) {
        makeFiles(in, count, 1024);
        const long kib = zakPeak(x, namesIn(in, count)).peakRssKiB;
        removePath(in);
        return kib;
    };
    const long few = peak(1000);
    const long many = peak(10000);
    std::printf("\nPeak memory of morvel-zak encrypt (VmHWM at exit): 1,000 files of 1 KiB %.1f MiB, 10,000 %.1f MiB\n",
                mib(few), mib(many));
}

// A tree of `count` small files (100 B to 1 KiB), 1,000 a folder, written afresh before every
// run: `morvel-zak encrypt -r` over it against cp -r + sync + rm -r, and the command's peak
// memory against 16 MiB and 128 bytes a file, what a plan of a million files may take.
void treeOfFiles(const Context& x, std::size_t count)
{
    const std::string in = x.work + "/tree";
    const std::string out = x.work + "/tree.cp";
    auto make = [&] {
        makeDir(in);
        for (std::size_t i = 0; i < count; ++i) {
            char folder[32];
            std::snprintf(folder, sizeof folder, "/d%04zu", i / 1000);
            if (i % 1000 == 0)
                makeDir(in + folder);
            writeRandomFile(in + folder + fileName(i % 1000), 100 + (i * 7919) % 925, i + 1, false);
        }
    };
    auto clean = [&] {
        removePath(in);
        removePath(out);
    };
    Method reference{"cp -r + sync + rm -r", [&] {
                         run({"cp", "-r", in, out});
                         run({"sync"});
                         run({"rm", "-r", in});
                     }};
    long peakKiB = 0;
    Method full{
        "morvel-zak encrypt -r", [&] {
            const ProcessResult r = peakMemory({x.zak, "encrypt", "-q", "-r", "--password-file", x.passwordFile, in});
            checkStatus(r, "morvel-zak");
            peakKiB = std::max(peakKiB, r.peakRssKiB);
        }};
    for (Method* m : {&reference, &full}) {
        m->prepare = make;
        m->cleanup = clean;
    }

    const std::string what = std::to_string(count) + " files in " + std::to_string((count + 999) / 1000) + " folders";
    std::printf("\nA tree of %s, fresh for every run, %d rounds alternated...\n", what.c_str(), x.settings.repeat);
    std::fflush(stdout);
    printLoad("before");
    measure({&reference, &full}, x.settings.repeat);
    printLoad("after");
    printHeader();
    printComparison({what + ": encrypt -r", &reference, &full, 1.0});
    const double perFile = (static_cast<double>(peakKiB) * 1024 - 16.0 * kMiB) / static_cast<double>(count);
    const double target = 16.0 * kMiB + 128.0 * static_cast<double>(count);
    std::printf("Peak memory of morvel-zak encrypt -r (VmHWM at exit): %.1f MiB, 16 MiB + %.0f B a file; target "
                "16 MiB + 128 B a file (%.1f MiB): %s\n",
                mib(peakKiB), perFile, target / kMiB,
                static_cast<double>(peakKiB) * 1024 <= target ? "met" : "NOT met");
}

// Runs the methods alternated and compares each with the first, the reference.
void compareWithFirst(std::vector<Method>& methods, int repeat)
{
    std::vector<Method*> all;
    for (Method& m : methods)
        all.push_back(&m);
    printLoad("before");
    measure(all, repeat);
    printLoad("after");
    printHeader();
    for (std::size_t i = 1; i < methods.size(); ++i)
        printComparison({methods[i].name, &methods[0], &methods[i], 0});
}

// Ways of transforming one file durably, each into the same output, against cp + sync of it.
void transformTable(const Context& x, const std::string& source, const std::string& title,
                    const std::vector<std::pair<std::string, RunTuning>>& ways)
{
    const std::string out = x.work + "/out.bin";
    std::vector<Method> methods;
    methods.push_back({"cp + sync", [&] {
                           run({"cp", source, out});
                           run({"sync"});
                       }});
    for (const auto& [name, tuning] : ways)
        methods.push_back({name, [&, tuning = tuning] { transformFile(source, out, x.key, {}, nullptr, tuning); }});
    for (Method& m : methods) {
        m.cleanup = [&] { removePath(out); };
        m.reads = source;
    }
    std::printf("\n%s, %s file, durable, %d rounds alternated...\n", title.c_str(),
                formatSize(x.settings.sizeMiB * kMiB).c_str(), x.settings.repeat);
    std::fflush(stdout);
    compareWithFirst(methods, x.settings.repeat);
}

// --tune 1: the write-behind window, in the process, against cp + sync of the same file.
void windowTable(const Context& x, const std::string& source)
{
    std::vector<std::pair<std::string, RunTuning>> ways;
    for (const std::uint64_t window : {0ull, 1ull, 2ull, 4ull, 8ull, 16ull, 32ull, 64ull}) {
        RunTuning tuning;
        tuning.writeBehind = window * kMiB;
        ways.emplace_back(window == 0 ? std::string("transformFile, no write-behind")
                                      : "transformFile, window " + std::to_string(window) + " MiB" +
                                            (window * kMiB == kWriteBehindWindow ? " (chosen)" : ""),
                          tuning);
    }
    transformTable(x, source, "Write-behind window", ways);
}

// --tune 2: the transform's block, page cache only (no sync): CPU and system-call cost.
void blockTable(const Context& x, const std::string& source)
{
    const std::string out = x.work + "/out.bin";
    std::vector<Method> methods;
    methods.push_back({"cp (no sync)", [&] { run({"cp", source, out}); }});
    for (const std::size_t block : {std::size_t{32} << 10, std::size_t{64} << 10, std::size_t{128} << 10,
                                    std::size_t{256} << 10, std::size_t{1} << 20}) {
        methods.push_back({"plain read/write loop, " + formatSize(block) + " blocks",
                           [&, block] { copyPlain(source, out, block, false); }});
    }
    methods.push_back({"transform to temporary + rename (no sync)", [&] {
                           TransformOptions options;
                           options.syncNow = false;
                           RunTuning tuning;
                           tuning.writeBehind = 0;
                           const RunPlan plan = planRun({{source, out, {}}}, PlanOptions{});
                           transformToTemporary(plan.file(0), x.key, options, nullptr, tuning).commit();
                       }});
    for (Method& m : methods)
        m.cleanup = [&] { removePath(out); };
    std::printf("\nBlock size, page cache only (kTransformBlock = %s)...\n", formatSize(kTransformBlock).c_str());
    std::fflush(stdout);
    compareWithFirst(methods, x.settings.repeat);
}

// Ways of running over a folder of files, sources deleted, in the process, against
// cp -r + sync + rm -r.
void runTable(const Context& x, std::size_t count, std::uint64_t size, const std::string& title,
              const std::vector<std::pair<std::string, RunTuning>>& ways)
{
    const FolderOfFiles folder{x.work + "/in", x.work + "/out", count, size};
    std::vector<Method> methods;
    methods.push_back(folder.reference());
    for (const auto& [name, tuning] : ways) {
        methods.push_back(folder.method(name, [=, &x, in = folder.in, tuning = tuning] {
            std::vector<RunItem> items;
            for (const std::string& n : namesIn(in, count))
                items.push_back({n, n + ".zak", {}});
            const RunResult r = runTransforms(planRun(items, PlanOptions{}), x.key, RunOptions{}, nullptr, tuning);
            if (r.failure || r.done != count)
                die("runTransforms stopped early");
        }));
    }
    const std::string what = std::to_string(count) + " x " + formatSize(size);
    std::printf("\n%s of %s, %d rounds alternated...\n", title.c_str(), what.c_str(), x.settings.repeat);
    std::fflush(stdout);
    compareWithFirst(methods, x.settings.repeat);
}

// --tune 3: how files of one size are best made durable: each on its own (fdatasync), or
// together (one syncfs per batch, or an fdatasync each at the batch's end).
void durabilityTable(const Context& x, std::size_t count, std::uint64_t size)
{
    RunTuning alone;
    alone.syncAloneFrom = 1;
    RunTuning syncfs;
    syncfs.syncAloneFrom = std::numeric_limits<std::uint64_t>::max();
    syncfs.syncfsFrom = 1;
    RunTuning each = syncfs;
    each.syncfsFrom = std::numeric_limits<std::size_t>::max();
    runTable(x, count, size, "Durability",
             {{"runTransforms, each file alone", alone},
              {"runTransforms, syncfs per batch", syncfs},
              {"runTransforms, fdatasync each per batch", each}});
}

// --tune 4: the size of a write request, durable (a block is written in several), against
// cp + sync of the same file.
void requestTable(const Context& x, const std::string& source)
{
    std::vector<std::pair<std::string, RunTuning>> ways;
    for (const std::size_t request : {std::size_t{4} << 10, std::size_t{8} << 10, std::size_t{16} << 10,
                                      std::size_t{32} << 10, std::size_t{64} << 10, kTransformBlock}) {
        RunTuning tuning;
        tuning.writeRequest = request;
        ways.emplace_back("transformFile, requests of " + formatSize(request) +
                              (request == kWriteRequest ? " (chosen)" : ""),
                          tuning);
    }
    transformTable(x, source, "Write request", ways);
}

// --tune 5: how many threads close the deleted sources (the last close frees a file's blocks).
void deletionTable(const Context& x, std::size_t count, std::uint64_t size)
{
    std::vector<std::pair<std::string, RunTuning>> ways;
    for (const std::size_t threads : {std::size_t{0}, std::size_t{4}, std::size_t{16}, std::size_t{64}}) {
        RunTuning tuning;
        tuning.closingThreads = threads;
        ways.emplace_back(threads == 0 ? std::string("runTransforms, no closing threads")
                                       : "runTransforms, " + std::to_string(threads) + " closing threads" +
                                             (threads == kClosingThreads ? " (chosen)" : ""),
                          tuning);
    }
    runTable(x, count, size, "Deletion", ways);
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "Usage: morvel_bench [--size MiB] [--dir D] [--repeat N] [--zak PATH] [--single | --many]\n"
                 "                    [--tree FILES] [--tune window,block,durability,request,deletion] [--verbose]\n"
                 "  --size MiB   size of the single file (default 1024)\n"
                 "  --dir D      where to work (default /var/tmp, or beside the program when that\n"
                 "               is in memory); a fresh folder is made inside and removed\n"
                 "  --repeat N   rounds; every method runs once a round (default 5)\n"
                 "  --zak PATH   morvel-zak to measure (default: the one built beside this program)\n"
                 "  --single     only the single file and the memory of one file\n"
                 "  --many       only the many files and the memory of many files\n"
                 "  --tree FILES only a recursive run over a tree of FILES small files, 1,000 a\n"
                 "               folder: time against cp -r + sync + rm -r, and peak memory\n"
                 "  --tune WHAT  instead of the targets, the measurements behind the write-behind window,\n"
                 "               the block size, the way files are made durable, the write request and\n"
                 "               the threads closing deleted sources (window, block, durability, request,\n"
                 "               deletion; comma-separated)\n"
                 "  --verbose    also every run's time as it is measured\n");
    std::exit(2);
}

Settings parse(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (arg == "--size")
            s.sizeMiB = std::strtoull(value().c_str(), nullptr, 10);
        else if (arg == "--dir")
            s.dir = value();
        else if (arg == "--repeat")
            s.repeat = std::atoi(value().c_str());
        else if (arg == "--zak")
            s.zak = value();
        else if (arg == "--single")
            s.many = false;
        else if (arg == "--many")
            s.single = false;
        else if (arg == "--tree")
            s.tree = std::strtoull(value().c_str(), nullptr, 10);
        else if (arg == "--tune")
            s.tune = value();
        else if (arg == "--verbose")
            s.verbose = true;
        else
            usage();
    }
    if (s.sizeMiB == 0 || s.repeat < 1 || (!s.single && !s.many))
        usage();
    return s;
}

std::string chooseDir(const Settings& s)
{
    if (!s.dir.empty())
        return s.dir;
    if (!isMemoryFileSystem("/var/tmp"))
        return "/var/tmp";
    return programDir();
}

} // namespace

int main(int argc, char** argv)
{
    const Settings s = parse(argc, argv);
    gVerbose = s.verbose;
    raiseOpenFileLimit(); // as the window and morvel-zak do: batches are sized by it
    const std::string base = chooseDir(s);
    std::string work = base + "/morvel-bench.XXXXXX";
    if (!::mkdtemp(work.data()))
        die("cannot make a folder in " + base + ": " + std::strerror(errno));
    Context x{s, work, findZak(s), work + "/password.txt", Key(passwordBytes(QString::fromUtf8(kPasswordUtf8)))};
    const bool tuning = !s.tune.empty();
    auto tune = [&](const char* what) {
        return ("," + s.tune + ",").find(std::string(",") + what + ",") != std::string::npos;
    };
    if (x.zak.empty() && !tuning) {
        removePath(work);
        die("morvel-zak not found (use --zak PATH)");
    }

    std::printf("morvel_bench: working in %s (%s)", work.c_str(), fileSystemType(work).c_str());
    if (isMemoryFileSystem(work))
        std::printf(" -- WARNING: a memory file system, syncing costs nothing here");
    std::printf("\nmorvel-zak: %s; %ld processors; block %s, write-behind window %s\n", x.zak.c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN), formatSize(kTransformBlock).c_str(),
                formatSize(kWriteBehindWindow).c_str());
    std::printf("Ratios are reference time / morvel time per round (above 1: morvel is faster); "
                "times and ratios are medians of %d rounds; load average at start: %s\n",
                s.repeat, loadAverage().c_str());

    const std::uint64_t need = 3 * std::max<std::uint64_t>(s.sizeMiB * kMiB, 100 * 10 * kMiB);
    if (freeBytes(work) < need + 512 * kMiB) {
        removePath(work);
        die("not enough free space in " + base);
    }
    {
        const std::string text = std::string(kPasswordUtf8) + "\n";
        std::FILE* f = std::fopen(x.passwordFile.c_str(), "w");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
            die("cannot write " + x.passwordFile);
    }

    const std::string source = work + "/plain.bin";
    if ((s.single && !tuning && s.tree == 0) || tune("window") || tune("block") || tune("request")) {
        std::printf("Creating a %s file...\n", formatSize(s.sizeMiB * kMiB).c_str());
        std::fflush(stdout);
        writeRandomFile(source, s.sizeMiB * kMiB, 1);
        readWhole(source);
    }
    if (tuning) {
        if (tune("window"))
            windowTable(x, source);
        if (tune("block"))
            blockTable(x, source);
        if (tune("request"))
            requestTable(x, source);
        if (tune("durability")) {
            durabilityTable(x, 8, 128 * kMiB);
            durabilityTable(x, 32, 32 * kMiB);
            durabilityTable(x, 100, 10 * kMiB);
            durabilityTable(x, 250, 2 * kMiB);
            durabilityTable(x, 2000, 1024);
            durabilityTable(x, 16, 1024);
        }
        if (tune("deletion")) {
            deletionTable(x, 10000, 1024);
            deletionTable(x, 100, 10 * kMiB);
        }
    } else if (s.tree > 0) {
        treeOfFiles(x, s.tree);
    } else {
        if (s.single)
            singleFile(x, source);
        if (s.many) {
            manyFiles(x, 10000, 1024);
            manyFiles(x, 100, 10 * kMiB);
            checkCost(x, 10000, 1024);
        }
        if (s.single)
            memoryOfSize(x, source);
        if (s.many)
            memoryOfCount(x);
    }
    removePath(work);
    return 0;
}
