// Shared fixture of the core tests: a handset root of its own and the virtual clock for every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "handset_fixture.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/kernel.h"

// Writes its id into a shared log when it is destroyed.
class Tracked : public BaseObject {
public:
    Tracked(std::vector<int>* log, int id) : _log(log), _id(id) {}

protected:
    ~Tracked() override {
        if (_log) {
            _log->push_back(_id);
        }
    }

private:
    std::vector<int>* _log;
    int _id;
};

class CoreTest : public testsupport::HandsetTest {};

// Runs body with the console captured and answers what was written.
template <class F> std::string captureConsole(F body) {
    platform::beginConsoleCapture();
    body();
    return platform::endConsoleCapture();
}
