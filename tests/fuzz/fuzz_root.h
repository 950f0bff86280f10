// A handset root of its own for a fuzz target: in memory where the system has it (files are written on
// every run), removed when the target ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs.h"

inline void useFuzzHandsetRoot(const char* name) {
    static std::string root;
    for (const char* folder : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(folder) + "/kivo-" + name + "-XXXXXX";
        if (mkdtemp(pattern.data())) {
            root = pattern;
            break;
        }
    }
    if (root.empty()) {
        abort();
    }
    platform::setHandsetRoot(root);
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    });
}
