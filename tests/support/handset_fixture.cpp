#include "handset_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/fs.h"
#include "platform/kernel.h"

namespace testsupport {

TempHandset::TempHandset(RealClock) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivo-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary handset root from " + pattern);
    }
    _root = pattern;
    platform::setHandsetRoot(_root);
}

TempHandset::TempHandset(uint64_t startMs) : TempHandset(RealClock{}) {
    platform::useVirtualClock(startMs);
}

TempHandset::~TempHandset() {
    platform::useRealClock();
    // The root stays set: a late file call must not reach the user's own default root.
    if (!_keep) {
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
}

} // namespace testsupport
