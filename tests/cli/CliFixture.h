// morvel-zak run as a process in a temporary folder: starting it, its outcome, the folder's files.
#pragma once

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace morvel::test {

inline const std::string kZak = MORVEL_ZAK;
// The same program with a hook that stops it after the block MORVEL_STOP_AFTER_BLOCK names.
inline const std::string kZakStopping = MORVEL_ZAK_STOPPING;

// "żółw" as the window's code page spells it: the bytes that must reach the key.
inline const std::string kPolishBytes = "\xBF\xF3\xB3\x77";
inline const std::string kPolishUtf8 = "żółw";

inline int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 1000 + WTERMSIG(status); // killed: never one of the program's own codes
}

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// The locale variables the program reads to choose its language.
inline bool isLocaleVariable(const std::string& entry)
{
    for (const char* name : {"LC_ALL=", "LC_MESSAGES=", "LANG=", "LANGUAGE="}) {
        if (entry.rfind(name, 0) == 0)
            return true;
    }
    return false;
}

// The program speaks Polish unless a test chooses otherwise: most tests check the Polish texts.
// The locale need not exist on the machine; its name decides.
inline const std::string kPolishLocale = "LC_ALL=pl_PL.UTF-8";

// The environment for the program: `extra` first (a variable there wins over the inherited
// one), the test's own locale variables left out.
inline std::vector<std::string> programEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env = extra;
    bool languageChosen = false;
    for (const std::string& e : extra)
        languageChosen = languageChosen || isLocaleVariable(e);
    if (!languageChosen)
        env.push_back(kPolishLocale);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool overridden =
            std::any_of(extra.begin(), extra.end(), [&name](const std::string& x) { return x.rfind(name, 0) == 0; });
        if (!isLocaleVariable(entry) && !overridden)
            env.push_back(entry);
    }
    return env;
}

// A descriptor of the program other than its stdin, stdout and stderr files: a copy of one of
// the test's descriptors (which must be close-on-exec), or closed (-1).
struct Descriptor {
    int child;
    int parent;
};

// A process started in a new session (so it has no terminal), with a clean signal state.
class Spawned {
public:
    Spawned(const std::vector<std::string>& args, const std::string& cwd, const std::string& in, const std::string& out,
            const std::string& err, const std::string& program = kZak, const std::vector<std::string>& extraEnv = {},
            const std::vector<Descriptor>& descriptors = {})
    {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (const Descriptor& d : descriptors) {
            if (d.parent < 0)
                posix_spawn_file_actions_addclose(&actions, d.child);
            else
                posix_spawn_file_actions_adddup2(&actions, d.parent, d.child);
        }
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const std::vector<std::string> environment = programEnvironment(extraEnv);
        std::vector<char*> env;
        for (const std::string& e : environment)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), env.data());
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << std::strerror(rc);
        if (rc != 0)
            pid_ = -1;
    }
    ~Spawned()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    pid_t pid() const { return pid_; }
    // Waits until the program has stopped itself (see kZakStopping); false when it ended instead.
    bool waitUntilStopped()
    {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, WUNTRACED) != pid_)
            return false;
        if (WIFSTOPPED(status))
            return true;
        pid_ = -1;
        return false;
    }
    void resume() { ::kill(pid_, SIGCONT); }
    int wait()
    {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
            return -1;
        pid_ = -1;
        return exitCodeOf(status);
    }

private:
    pid_t pid_ = -1;
};

// Every file of a folder with its contents (a FIFO shows as "<fifo>").
inline std::map<std::string, std::string> snapshot(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : listDir(dir)) {
        struct stat st;
        ::lstat((dir + "/" + name).c_str(), &st);
        files[name] = S_ISFIFO(st.st_mode) ? "<fifo>" : readFile(dir + "/" + name);
    }
    return files;
}

// One case of a table of morvel-zak's refusals: what it shows, the arguments, the exit code and a part of
// the message stderr must hold.
struct CliCase {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string message;
};

// Runs each case with `run` and checks its exit code and message; `after` checks what the case must
// leave behind (the files as they were, nothing on stdout).
inline void forEachCliCase(const std::vector<CliCase>& cases, const std::function<Outcome(const CliCase&)>& run,
                           const std::function<void(const CliCase&, const Outcome&)>& after)
{
    for (const CliCase& c : cases) {
        const Outcome o = run(c);
        EXPECT_EQ(o.code, c.code) << c.what << ": " << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.what << ": " << o.err;
        after(c, o);
    }
}

class CliTest : public ::testing::Test {
protected:
    // Runs morvel-zak in the work folder with `input` as its stdin; `env` adds to or overrides
    // the environment (Polish messages unless it sets a locale variable).
    Outcome zak(const std::vector<std::string>& args, const std::string& input = {},
                const std::vector<std::string>& env = {})
    {
        writeFile(io / "stdin", input);
        Spawned process(args, dir.path(), io / "stdin", io / "stdout", io / "stderr", kZak, env);
        Outcome o;
        o.code = process.wait();
        o.out = readFile(io / "stdout");
        o.err = readFile(io / "stderr");
        return o;
    }
    // A password file outside the work folder.
    std::string passwordFile(const std::string& bytes, const std::string& name = "pw")
    {
        writeFile(io / name, bytes);
        return io / name;
    }

    TempDir dir; // the files the program works on
    TempDir io;  // password files, stdin and captured output
};

} // namespace morvel::test
