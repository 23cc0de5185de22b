// morvel-zak run as a process in a temporary folder: starting it, its outcome, the folder's files.
#pragma once

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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

// A process started in a new session (so it has no terminal), with a clean signal state.
class Spawned {
public:
    Spawned(const std::vector<std::string>& args, const std::string& cwd, const std::string& in, const std::string& out,
            const std::string& err, const std::string& program = kZak, const std::vector<std::string>& extraEnv = {})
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
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
        for (const std::string& e : extraEnv)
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

class CliTest : public ::testing::Test {
protected:
    // Runs morvel-zak in the work folder with `input` as its stdin.
    Outcome zak(const std::vector<std::string>& args, const std::string& input = {})
    {
        writeFile(io / "stdin", input);
        Spawned process(args, dir.path(), io / "stdin", io / "stdout", io / "stderr");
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
