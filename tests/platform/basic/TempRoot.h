// A fresh handset root for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs.h"

class TempRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kivo-basic-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        platform::setHandsetRoot(root);
    }
    void TearDown() override {
        platform::setHandsetRoot("");
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::string root;
};
