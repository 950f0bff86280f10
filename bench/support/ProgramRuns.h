// What the benchmarks that run the programs as whole processes share: starting and reaping them, a fresh
// handset root with the map program installed and pointed at the benchmark's stand-in, their CPU time, and
// the stand-in's view of the service requests they made.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Figures.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "standin/StandinProcess.h"

extern char** environ;

namespace benchruns {

inline double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A program started with extra environment (later entries win), its output thrown away; 0 when it could
// not be started.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool overridden = std::any_of(extraEnv.begin(), extraEnv.end(),
                                      [&](const std::string& x) { return x.rfind(name, 0) == 0; });
        if (!overridden) {
            env.push_back(*e);
        }
    }
    for (const std::string& e : extraEnv) {
        env.push_back(const_cast<char*>(e.c_str()));
    }
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// Waits for the process for at most `seconds`, killing it after that; false when it had to be killed.
inline bool reap(pid_t pid, int seconds) {
    const double until = monotonicMs() + seconds * 1000.0;
    while (monotonicMs() < until) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// A fresh handset root with the map program installed where the handset has it; *program is its path. The
// program finds the stand-in through $KIVO_STANDIN, which every run sets.
inline std::string freshMapsRoot(const std::string& under, const std::string& name, const std::string& maps,
                                 std::string* program) {
    namespace fs = std::filesystem;
    std::string root = under + "/" + name;
    fs::remove_all(root);
    fs::create_directories(root + "/Program Files/Kivo Maps");
    *program = root + "/Program Files/Kivo Maps/Kivo Maps.exe";
    std::error_code linked;
    fs::create_hard_link(maps, *program, linked);
    if (linked) {
        fs::copy_file(maps, *program);
    }
    return root;
}

// User and system CPU time of a process in milliseconds; -1 when it is gone.
inline double cpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The map-service requests (paths below "/mm/", without their query) in a stand-in log, with their counts.
inline std::map<std::string, int> serviceRequests(const kivo::standin::harness::RequestLog& log) {
    std::map<std::string, int> out;
    for (const auto& r : log.requests) {
        if (r.target.rfind("/mm/", 0) == 0) {
            ++out[r.target.substr(0, r.target.find('?'))];
        }
    }
    return out;
}

// "3 /mm/search/getAddress.xml, 1 /mm/search/poi.xml", or "none".
inline std::string describe(const std::map<std::string, int>& requests) {
    std::string out;
    for (const auto& [path, n] : requests) {
        out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + path;
    }
    return out.empty() ? "none" : out;
}

} // namespace benchruns
