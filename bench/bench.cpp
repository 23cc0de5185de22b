// The benchmark: the transform side by side with cp and a plain copy loop, the block size,
// memory against file size, and runs over many files. Not a test: it prints a table.
#include "BenchSupport.h"
#include "core/cipher/Key.h"
#include "core/cipher/Run.h"
#include "core/cipher/Transform.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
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
const char* const kTransformName = "transformFile (temporary, fdatasync, rename)";
const char* const kZakName = "morvel-zak encrypt (deletes a fresh copy)";
const char* const kZakKeepName = "morvel-zak encrypt --keep";
const char* const kCpFreshName = "cp + fdatasync of a fresh copy";

struct Settings {
    std::uint64_t sizeMiB = 1024;
    std::string dir;
    bool many = false;
    int repeat = 3;
    std::string zak;
};

// One way of doing the job: set up (not timed), the timed work, and clean-up (not timed).
struct Method {
    std::string name;
    std::function<void()> run;
    std::function<void()> prepare = [] {};
    std::function<void()> cleanup = [] {};
    double best = std::numeric_limits<double>::infinity();
};

// Runs every method `repeat` times, round by round so that a slow moment of the machine
// hits them all alike. Each run starts with the disk idle: sync() before the clock starts.
void measure(std::vector<Method>& methods, int repeat)
{
    for (int round = 0; round < repeat; ++round) {
        for (Method& m : methods) {
            m.prepare();
            ::sync();
            m.best = std::min(m.best, timed(m.run));
            m.cleanup();
            ::sync();
        }
    }
}

const Method& find(const std::vector<Method>& methods, const std::string& name)
{
    for (const Method& m : methods) {
        if (m.name == name)
            return m;
    }
    die("no method " + name);
}

// A method whose throughput the others are divided by, and its column's heading.
struct Reference {
    std::string method;
    std::string heading;
};

// Prints the methods with their best time, throughput and throughput relative to the
// references (above 1: faster than the reference).
void printTable(const std::vector<Method>& methods, std::uint64_t bytes, const std::vector<Reference>& references)
{
    std::printf("  %-46s %8s %9s", "", "best s", "MiB/s");
    for (const Reference& r : references)
        std::printf(" %14s", r.heading.c_str());
    std::printf("\n");
    for (const Method& m : methods) {
        const double mibs = static_cast<double>(bytes) / static_cast<double>(kMiB) / m.best;
        std::printf("  %-46s %8.3f %9.1f", m.name.c_str(), m.best, mibs);
        for (const Reference& r : references) {
            const double ratio = find(methods, r.method).best / m.best;
            std::printf(ratio >= 0.1 ? " %13.2fx" : " %13.4fx", ratio);
        }
        std::printf("\n");
    }
}

std::string blockName(std::size_t block)
{
    return block >= kMiB ? std::to_string(block / kMiB) + " MiB" : std::to_string(block / 1024) + " KiB";
}

void checkStatus(const ProcessResult& r, const std::string& what)
{
    if (r.status != 0)
        die(what + " failed with status " + std::to_string(r.status));
}

std::string findZak(const Settings& s)
{
    if (!s.zak.empty())
        return s.zak;
    const std::string candidates[] = {programDir() + "/morvel-zak", programDir() + "/../src/morvel-zak",
                                      MORVEL_ZAK_PATH};
    for (const std::string& c : candidates) {
        if (!c.empty() && ::access(c.c_str(), X_OK) == 0)
            return c;
    }
    return {};
}

double mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

// Peak memory of a whole process that transforms a small and a large file: the same figure
// for both shows that memory does not grow with the file.
void memoryTable(const std::string& work, const std::string& big, std::uint64_t bigBytes, const std::string& zak,
                 const std::string& passwordFile)
{
    const std::string small = work + "/small.bin";
    const std::uint64_t smallBytes = 16 * kMiB;
    writeRandomFile(small, smallBytes, 7);
    const std::string self = programDir() + "/morvel_bench";
    std::printf("\nPeak RSS of one process (VmHWM at exit), small file %llu MiB vs large file %llu MiB\n",
                static_cast<unsigned long long>(smallBytes / kMiB), static_cast<unsigned long long>(bigBytes / kMiB));
    std::printf("  %-46s %12s %12s\n", "", "small MiB", "large MiB");
    auto row = [&](const std::string& name, const std::function<long(const std::string&)>& peak) {
        const long a = peak(small);
        const long b = peak(big);
        std::printf("  %-46s %12.1f %12.1f\n", name.c_str(), mib(a), mib(b));
    };
    const std::string out = work + "/rss.out";
    row("transformFile (this program, --rss-probe)", [&](const std::string& in) {
        const ProcessResult r = peakMemory({self, "--rss-probe", in, out});
        checkStatus(r, "--rss-probe");
        removePath(out);
        return r.peakRssKiB;
    });
    row("cp", [&](const std::string& in) {
        const ProcessResult r = peakMemory({"cp", in, out});
        checkStatus(r, "cp");
        removePath(out);
        return r.peakRssKiB;
    });
    if (!zak.empty()) {
        row("morvel-zak encrypt", [&](const std::string& in) {
            const std::string copy = work + "/rss.in";
            copyPlain(in, copy, 1 << 20, false);
            const ProcessResult r = peakMemory({zak, "encrypt", "-q", "--password-file", passwordFile, copy});
            checkStatus(r, "morvel-zak");
            removePath(copy + ".zak");
            return r.peakRssKiB;
        });
    }
    removePath(small);
}

void singleFile(const Settings& s, const std::string& work, const Key& key, const std::string& zak,
                const std::string& passwordFile)
{
    const std::uint64_t bytes = s.sizeMiB * kMiB;
    const std::string source = work + "/plain.bin";
    const std::string out = work + "/out.bin";
    std::printf("Creating a %llu MiB file...\n", static_cast<unsigned long long>(s.sizeMiB));
    std::fflush(stdout);
    writeRandomFile(source, bytes, 1);
    readWhole(source);

    const std::size_t blocks[] = {64 * 1024, kTransformBlock, 1 << 20};
    auto removeOut = [out] { removePath(out); };

    // (1) The whole job: every method makes its copy durable before the clock stops.
    std::vector<Method> durable;
    durable.push_back({"cp + fdatasync", [&] {
                           checkStatus(runProcess({"cp", source, out}), "cp");
                           fdatasyncPath(out);
                       }});
    for (const std::size_t block : blocks) {
        durable.push_back(
            {"plain loop " + blockName(block) + " + fdatasync", [&, block] { copyPlain(source, out, block, true); }});
    }
    durable.push_back({kTransformName, [&] { transformFile(source, out, key); }});
    if (!zak.empty()) {
        // The same job as cp: the source stays.
        durable.push_back(
            {kZakKeepName,
             [&] {
                 checkStatus(runProcess({zak, "encrypt", "--keep", "-q", "--password-file", passwordFile, source}),
                             "morvel-zak");
             },
             [] {}, [&] { removePath(source + ".zak"); }});
        // The whole command deletes its input, so it needs a fresh copy every time, written just
        // before (untimed). A file written moments ago is slower to copy on a virtual disk, so
        // cp gets the same fresh copy as its reference.
        const std::string input = work + "/zak-input.bin";
        auto freshCopy = [&, input] { copyPlain(source, input, 1 << 20, false); };
        auto removeInput = [input] {
            removePath(input);
            removePath(input + ".zak");
            removePath(input + ".cp");
        };
        durable.push_back({kCpFreshName,
                           [&, input] {
                               checkStatus(runProcess({"cp", input, input + ".cp"}), "cp");
                               fdatasyncPath(input + ".cp");
                           },
                           freshCopy, removeInput});
        durable.push_back(
            {kZakName,
             [&, input] {
                 checkStatus(runProcess({zak, "encrypt", "-q", "--password-file", passwordFile, input}), "morvel-zak");
             },
             freshCopy, removeInput});
    }
    for (Method& m : durable) {
        if (m.name.rfind("morvel-zak", 0) != 0 && m.name != kCpFreshName)
            m.cleanup = removeOut;
    }
    const std::string plainRef = "plain loop " + blockName(kTransformBlock) + " + fdatasync";
    const std::string shortBlock = std::to_string(kTransformBlock / 1024) + "K";
    measure(durable, s.repeat);

    // (2) The same without waiting for the disk: what the CPU and the page cache cost.
    std::vector<Method> cached;
    cached.push_back({"cp", [&] { checkStatus(runProcess({"cp", source, out}), "cp"); }});
    for (const std::size_t block : blocks) {
        cached.push_back({"plain loop " + blockName(block), [&, block] { copyPlain(source, out, block, false); }});
    }
    cached.push_back({"transform to temporary + rename, no fdatasync", [&] {
                          TransformOptions options;
                          options.syncNow = false;
                          const RunPlan plan = planRun({{source, out, {}}}, PlanOptions{});
                          transformToTemporary(plan.files.at(0), key, options).commit();
                      }});
    for (Method& m : cached)
        m.cleanup = removeOut;
    measure(cached, s.repeat);

    std::printf("\nOne file of %llu MiB, source in the page cache, best of %d\n",
                static_cast<unsigned long long>(s.sizeMiB), s.repeat);
    std::printf("Durable: the copy is on disk before the clock stops (what the program does)\n");
    printTable(durable, bytes, {{"cp + fdatasync", "vs cp"}, {plainRef, "vs loop " + shortBlock}});
    std::printf("Page cache only: no fdatasync (CPU and memory cost; block size)\n");
    printTable(cached, bytes, {{"cp", "vs cp"}, {"plain loop " + blockName(kTransformBlock), "vs loop " + shortBlock}});

    const double ratio = find(durable, "cp + fdatasync").best / find(durable, kTransformName).best;
    std::printf("Target: transformFile at least 0.9 x cp: %.2f x, %s\n", ratio, ratio >= 0.9 ? "met" : "NOT met");
    if (!zak.empty()) {
        const double cp = find(durable, "cp + fdatasync").best;
        std::printf("morvel-zak encrypt: %.2f x cp with --keep; deleting its input %.2f x cp of the same fresh "
                    "copy\n",
                    cp / find(durable, kZakKeepName).best,
                    find(durable, kCpFreshName).best / find(durable, kZakName).best);
    }

    memoryTable(work, source, bytes, zak, passwordFile);
    removePath(source);
}

// Writes `count` files of `size` bytes into `dir`; durable once, by the sync() before timing.
std::vector<std::string> makeFiles(const std::string& dir, std::size_t count, std::uint64_t size)
{
    makeDir(dir);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%05zu.dat", i);
        names.push_back(dir + name);
        writeRandomFile(names.back(), size, i + 1, false);
    }
    return names;
}

// The run items for the files makeFiles made: each FILE becomes FILE.zak.
std::vector<RunItem> manyItems(const std::string& in, std::size_t count)
{
    std::vector<RunItem> items;
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%05zu.dat", i);
        items.push_back({in + name, in + name + ".zak", {}});
    }
    return items;
}

void manyFiles(const Settings& s, const std::string& work, const Key& key, const std::string& zak,
               const std::string& passwordFile)
{
    struct Case {
        std::size_t count;
        std::uint64_t size;
    };
    const Case cases[] = {{1000, 1024}, {10000, 1024}, {100, 10 * kMiB}};
    for (const Case& c : cases) {
        const std::string in = work + "/in";
        const std::string out = work + "/out";
        auto fresh = [=] { makeFiles(in, c.count, c.size); };
        auto clean = [=] {
            removePath(in);
            removePath(out);
        };
        std::vector<Method> methods;
        methods.push_back({"cp -r + sync",
                           [=] {
                               checkStatus(runProcess({"cp", "-r", in, out}), "cp -r");
                               ::sync();
                           },
                           fresh, clean});
        // A run deletes its sources: the fair reference also removes the originals, as a move would.
        methods.push_back({"cp -r + sync + rm -r of the sources",
                           [=] {
                               checkStatus(runProcess({"cp", "-r", in, out}), "cp -r");
                               ::sync();
                               checkStatus(runProcess({"rm", "-r", in}), "rm -r");
                           },
                           fresh, clean});
        methods.push_back({"runTransforms, sources kept",
                           [=, &key] {
                               const std::vector<RunItem> items = manyItems(in, c.count);
                               RunOptions keep;
                               keep.keepSources = true;
                               const RunResult r = runTransforms(planRun(items, PlanOptions{}), key, keep);
                               if (r.error || r.done != c.count)
                                   die("runTransforms stopped early");
                           },
                           fresh, clean});
        methods.push_back({"runTransforms (sources deleted)",
                           [=, &key] {
                               const std::vector<RunItem> items = manyItems(in, c.count);
                               const RunResult r = runTransforms(planRun(items, PlanOptions{}), key, RunOptions{});
                               if (r.error || r.done != c.count)
                                   die("runTransforms stopped early");
                           },
                           fresh, clean});
        if (!zak.empty()) {
            methods.push_back(
                {"morvel-zak encrypt (all files, one process)",
                 [=] {
                     std::vector<std::string> argv = {zak, "encrypt", "-q", "--password-file", passwordFile};
                     for (std::size_t i = 0; i < c.count; ++i) {
                         char name[32];
                         std::snprintf(name, sizeof name, "/f%05zu.dat", i);
                         argv.push_back(in + name);
                     }
                     checkStatus(runProcess(argv), "morvel-zak");
                 },
                 fresh, clean});
        }
        std::printf("Many files: %zu x %s...\n", c.count, blockName(c.size).c_str());
        std::fflush(stdout);
        measure(methods, s.repeat);
        std::printf("\n%zu files of %s (fresh copies for every run), best of %d\n", c.count, blockName(c.size).c_str(),
                    s.repeat);
        printTable(methods, c.count * c.size,
                   {{"cp -r + sync", "vs cp -r"}, {"cp -r + sync + rm -r of the sources", "vs cp+rm"}});
    }
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "Usage: morvel_bench [--size MiB] [--dir D] [--repeat N] [--zak PATH] [--many]\n"
                         "  --size MiB   size of the single file (default 1024)\n"
                         "  --dir D      where to work (default /var/tmp, or beside the program when that\n"
                         "               is in memory); a fresh folder is made inside and removed\n"
                         "  --repeat N   runs of every method; the best counts (default 3)\n"
                         "  --zak PATH   morvel-zak to measure (default: the one built beside this program)\n"
                         "  --many       many small files and many large files instead of one file\n");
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
        else if (arg == "--many")
            s.many = true;
        else
            usage();
    }
    if (s.sizeMiB == 0 || s.repeat < 1)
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
    const Key key(passwordBytes(QString::fromUtf8(kPasswordUtf8)));
    // Used by the memory table: one transform in a process of its own.
    if (argc == 4 && std::strcmp(argv[1], "--rss-probe") == 0) {
        transformFile(argv[2], argv[3], key);
        return 0;
    }
    const Settings s = parse(argc, argv);
    const std::string base = chooseDir(s);
    std::string work = base + "/morvel-bench.XXXXXX";
    if (!::mkdtemp(work.data()))
        die("cannot make a folder in " + base + ": " + std::strerror(errno));
    const std::string zak = findZak(s);

    std::printf("morvel_bench: working in %s (%s)", work.c_str(), fileSystemType(work).c_str());
    if (isMemoryFileSystem(work))
        std::printf(" -- WARNING: a memory file system, fdatasync costs nothing here");
    std::printf("\n/tmp is %s; block size kTransformBlock = %s\n", fileSystemType("/tmp").c_str(),
                blockName(kTransformBlock).c_str());
    std::printf("morvel-zak: %s\n", zak.empty() ? "not found (use --zak PATH)" : zak.c_str());

    const std::uint64_t need = s.many ? 3 * 100 * 10 * kMiB : 3 * s.sizeMiB * kMiB;
    if (freeBytes(work) < need + 512 * kMiB) {
        removePath(work);
        die("not enough free space in " + base);
    }
    const std::string passwordFile = work + "/password.txt";
    {
        const std::string text = std::string(kPasswordUtf8) + "\n";
        std::FILE* f = std::fopen(passwordFile.c_str(), "w");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
            die("cannot write " + passwordFile);
    }

    if (s.many)
        manyFiles(s, work, key, zak, passwordFile);
    else
        singleFile(s, work, key, zak, passwordFile);
    removePath(work);
    return 0;
}
