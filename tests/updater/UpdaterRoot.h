// A fresh handset root for one test, with the updater installed at "\Windows\Kivo Maps Updater.exe" as
// far as its own path goes; removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs.h"
#include "platform/kernel.h"

class UpdaterRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kivo-updater-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        platform::setHandsetRoot(root);
        platform::setModuleFileName(L"\\Windows\\Kivo Maps Updater.exe");
    }
    void TearDown() override {
        platform::setModuleFileName(nullptr);
        platform::setHandsetRoot("");
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // Writes a file at a handset path, making its folders.
    void writeFile(const std::wstring& handsetPath, const std::string& bytes) {
        const std::string native = platform::nativePath(handsetPath);
        std::filesystem::create_directories(std::filesystem::path(native).parent_path());
        std::ofstream(native, std::ios::binary) << bytes;
    }
    std::string readFile(const std::wstring& handsetPath) {
        std::ifstream in(platform::nativePath(handsetPath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root;
};
