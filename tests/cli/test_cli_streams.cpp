// morvel-zak and its three standard streams: started with them closed, writing into a pipe
// that closes, and never letting a name or a password act on the terminal.
#include "cli/CliFixture.h"
#include "core/run/Transform.h"
#include "core/text/Windows1250.h"

#include <chrono>
#include <fcntl.h>
#include <thread>

using namespace morvel;
using namespace morvel::test;

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A pipe whose ends are closed with the object; both close on exec, so only the copy a
// program is given stays open in it.
class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }
    // Everything until the writers are gone.
    std::string readAll()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    void closeEnd(int i)
    {
        if (fds_[i] >= 0)
            ::close(fds_[i]);
        fds_[i] = -1;
    }
    int fds_[2] = {-1, -1};
};

// What descriptor `fd` of process `pid` is open on.
std::string descriptorTarget(pid_t pid, int fd)
{
    char target[256] = {};
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? "(closed)" : std::string(target, static_cast<std::size_t>(n));
}

// True when `text` holds nothing a terminal acts on: no control byte but the line feed, and
// only UTF-8.
bool terminalSafe(const std::string& text)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\n') || b == 0x7F)
            return false;
    }
    return isValidUtf8(text);
}

class CliStreams : public CliTest {
protected:
    std::string pw() { return passwordFile("klucz\n"); }
    std::vector<std::string> allFiles(const std::vector<std::string>& names)
    {
        std::vector<std::string> args = {"encrypt", "--progress", "--password-file", pw()};
        args.insert(args.end(), names.begin(), names.end());
        return args;
    }
};

} // namespace

// Started with stderr closed, a run's first files would take descriptor 2, and the progress
// lines would be written into whatever file holds it. Enough files that early sources are
// closed while later temporaries are opened (a batch is 1,000 files).
TEST_F(CliStreams, ClosedStandardDescriptorsNeverReceiveAFile)
{
    struct Case {
        const char* what;
        std::vector<Descriptor> closed;
        int files;
    };
    const Case cases[] = {
        {"stderr closed", {{2, -1}}, 100},
        {"all three closed", {{0, -1}, {1, -1}, {2, -1}}, 1100},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        std::map<std::string, std::string> expected;
        for (int i = 0; i < c.files; ++i) {
            const std::string name = "f" + std::to_string(i);
            const std::string bytes = randomBytes(static_cast<std::size_t>(i % 97) * 13, static_cast<unsigned>(i));
            writeFile(dir / name, bytes);
            names.push_back(name);
            expected[name + ".zak"] = xored(bytes, "klucz");
        }
        writeFile(io / "stdin", "");
        Spawned process(allFiles(names), dir.path(), io / "stdin", io / "stdout", io / "stderr", kZak, {}, c.closed);
        EXPECT_EQ(process.wait(), 0) << c.what;
        EXPECT_TRUE(snapshot(dir.path()) == expected) << c.what << ": a .zak differs, or a file is missing or left";
        for (const auto& [name, bytes] : expected)
            ::unlink((dir / name).c_str());
    }

    // What a closed descriptor is open on while the program works: /dev/null.
    writeFile(dir / "big", randomBytes(3 * kTransformBlock));
    writeFile(io / "stdin", "");
    Spawned stopped(allFiles({"big"}), dir.path(), io / "stdin", io / "stdout", io / "stderr", kZakStopping,
                    {"MORVEL_STOP_AFTER_BLOCK=1"}, {{0, -1}, {1, -1}, {2, -1}});
    ASSERT_TRUE(stopped.waitUntilStopped());
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(descriptorTarget(stopped.pid(), fd), "/dev/null") << fd;
    stopped.resume();
    EXPECT_EQ(stopped.wait(), 0);
    EXPECT_TRUE(readFile(dir / "big.zak") == xored(randomBytes(3 * kTransformBlock), "klucz"));
}

// `morvel-zak … --progress 2>&1 | head -1`: when the reader goes, the run stops as after a
// cancel (exit 128 + SIGPIPE), the file it was in the middle of untouched and no temporary left.
TEST_F(CliStreams, ProgressIntoAPipeThatClosesStopsTheRunCleanly)
{
    const std::string big = randomBytes(3 * kTransformBlock, 5);
    writeFile(dir / "a", "first file");
    writeFile(dir / "b", big);
    writeFile(dir / "c", "third file");
    writeFile(io / "stdin", "");
    Pipe pipe;
    Spawned process(allFiles({"a", "b", "c"}), dir.path(), io / "stdin", io / "stdout", io / "stderr", kZakStopping,
                    {"MORVEL_STOP_AFTER_BLOCK=2"}, {{2, pipe.writeEnd()}});
    pipe.closeWrite();
    ASSERT_TRUE(process.waitUntilStopped()); // in the middle of b
    pipe.closeRead();
    // Past the progress's one line a second to a pipe, so the next block writes one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    process.resume();
    EXPECT_EQ(process.wait(), 128 + SIGPIPE);
    EXPECT_TRUE(snapshot(dir.path()) == (std::map<std::string, std::string>{
                                            {"a.zak", xored("first file", "klucz")}, {"b", big}, {"c", "third file"}}))
        << "b was left changed, or a temporary stayed";

    // Closed before the run starts: nothing changes.
    Pipe closed;
    closed.closeRead();
    Spawned early(allFiles({"b", "c"}), dir.path(), io / "stdin", io / "stdout", io / "stderr", kZak, {},
                  {{2, closed.writeEnd()}});
    EXPECT_EQ(early.wait(), 128 + SIGPIPE);
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.zak", "b", "c"}));
}

// `morvel-zak cat x.zak | head -c 10`: a filter whose reader is gone ends quietly.
TEST_F(CliStreams, CatIntoAPipeThatClosesEndsQuietly)
{
    writeFile(dir / "x.zak", randomBytes(8 * kTransformBlock));
    writeFile(io / "stdin", "");
    Pipe pipe;
    Spawned process({"cat", "--password-file", pw(), "x.zak"}, dir.path(), io / "stdin", io / "stdout", io / "stderr",
                    kZak, {}, {{1, pipe.writeEnd()}});
    pipe.closeWrite();
    char ten[10];
    ASSERT_EQ(::read(pipe.readEnd(), ten, sizeof ten), ssize_t(sizeof ten));
    pipe.closeRead();
    EXPECT_EQ(process.wait(), 128 + SIGPIPE);
    EXPECT_EQ(readFile(io / "stderr"), "");
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"x.zak"}));
}

// A name can hold any byte but "/" and NUL. On the terminal, ESC ] 0 ; … BEL would retitle
// the window and ESC [ 2 J clear it: every message and progress line spells such bytes out.
TEST_F(CliStreams, NamesWithControlCharactersAreSpelledOut)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"evil\x1b]0;title\x07\x1b[2J.txt", "evil\\e]0;title\\a\\e[2J.txt"},
        {"cr\rlf\ntab\t.txt", "cr\\rlf\\ntab\\t.txt"},
        {"del\x7f and \x01.txt", "del\\x7F and \\x01.txt"},
        {"c1 \xc2\x9b.txt", "c1 \\xC2\\x9B.txt"},
        {"not utf-8 \xff\xc3.txt", "not utf-8 \\xFF\\xC3.txt"},
        {"back\\slash.txt", "back\\\\slash.txt"},
        {"żółw ✓.txt", "żółw ✓.txt"},
    };
    for (const Case& c : cases) {
        // Missing: the message names it.
        Outcome o = zak({"encrypt", "--password-file", pw(), c.name});
        EXPECT_EQ(o.code, 1);
        EXPECT_TRUE(contains(o.err, "„" + c.shown + "”: File not found.")) << o.err;
        EXPECT_TRUE(terminalSafe(o.err)) << o.err;

        // Present: the progress names it; a refusal of the core names it too.
        writeFile(dir / c.name, "data");
        o = zak({"encrypt", "--progress", "--password-file", pw(), c.name});
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_TRUE(contains(o.err, "  " + c.shown + "\n")) << o.err;
        EXPECT_TRUE(terminalSafe(o.err)) << o.err;
        writeFile(dir / c.name, "data");
        o = zak({"encrypt", "--password-file", pw(), c.name});
        EXPECT_EQ(o.code, 1);
        EXPECT_TRUE(contains(o.err, "już istnieje")) << o.err;
        EXPECT_TRUE(terminalSafe(o.err)) << o.err;
        EXPECT_EQ(readFile(dir / c.name), "data");
        ::unlink((dir / c.name).c_str());
        ::unlink((dir / (c.name + ".zak")).c_str());
    }
}

// The password's NUL is refused like any character without a Windows-1250 byte, and the
// message shows it instead of ending at it.
TEST_F(CliStreams, ANulInAPasswordIsShownAndTheMessageGoesOn)
{
    writeFile(dir / "a", "plain");
    const std::string file = passwordFile(std::string("ab\0cd\n", 6));
    Outcome o = zak({"encrypt", "--password-file", file, "a"});
    EXPECT_EQ(o.code, 3);
    EXPECT_EQ(o.err, "morvel-zak: hasło zawiera znak „\\0”, którego nie ma w stronie kodowej Windows-1250. Użyj "
                     "innego znaku; żaden plik nie został zmieniony\n");
    o = zak({"encrypt", "--password-stdin", "a"}, std::string("\0\n", 2), {"LANG=C.UTF-8"});
    EXPECT_EQ(o.code, 3);
    EXPECT_TRUE(contains(o.err, "character “\\0”, which the Windows-1250 code page does not have")) << o.err;
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"a", "plain"}}));
}
