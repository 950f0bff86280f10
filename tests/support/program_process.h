// A program of the tree run as a process of its own on a given handset root (its other environment
// inherited), and the wait for its end with a time limit (scaled, real_time.h). Header only.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "real_time.h"

extern char** environ;

namespace testsupport {

// Starts args[0] with the arguments and KIVO_HANDSET_ROOT=root; the process id (0 when it could not start).
// With an output file, the program's standard output and error go to it.
inline pid_t spawnOnHandset(std::vector<std::string> args, const std::string& root,
                            const std::string& output = "") {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::string rootVar = "KIVO_HANDSET_ROOT=" + root;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        env.push_back(*e);
    }
    env.push_back(rootVar.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code, minus the signal that ended it, or -1000 when it did not end within the time, scaled (it
// is killed then).
inline int waitForExit(pid_t pid, int seconds) {
    int code = -1000;
    const bool ended = waitUntil(
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid) {
                return false;
            }
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return true;
        },
        {}, std::chrono::seconds(seconds));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return code;
}

} // namespace testsupport
