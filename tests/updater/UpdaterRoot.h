// A fresh handset root for one test, with the updater installed at "\Windows\Kivo Maps Updater.exe" as
// far as its own path goes; removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/kernel.h"

class UpdaterRootTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setModuleFileName(L"\\Windows\\Kivo Maps Updater.exe"); }
    void TearDown() override { platform::setModuleFileName(nullptr); }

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

    testsupport::TempHandset handset{testsupport::RealClock{}};
    const std::string root = handset.root();
};
