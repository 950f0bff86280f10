// The update description as the updater's core takes it: the parse and the evaluation of its items, then
// every path the core would build from it (the installed file, the download, the work folders, the backup
// of each file) must stay inside its folder. The input is the description as UTF-8; nothing is fetched,
// moved or downloaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "updater/core/AutoUpdaterCore.h"
#include "updater/description/UpdateInfoReader.h"
#include "updater/description/UpdateRecords.h"
#include "updater/system/Handset.h"
#include "updater/system/Text.h"

namespace {

class Connected : public updater::DefaultHandsetServices {
public:
    bool establishConnection(const ConnectionGuid&, DWORD) override { return true; }
};

std::vector<std::wstring> components(const std::wstring& path) {
    std::vector<std::wstring> out(1);
    for (wchar_t c : path) {
        if (c == L'\\' || c == L'/') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

bool escapes(const std::wstring& name) {
    return name == L".." || name.find(L':') != std::wstring::npos || name.find(L'\0') != std::wstring::npos;
}

// path names something below folder: folder, a separator, then names none of which leads back up or
// elsewhere (no "..", no drive, no NUL). An empty folder is the handset's root: the path is relative.
void inside(const std::wstring& folder, const std::wstring& path, bool fileExpected = true) {
    std::wstring rest = path;
    if (!folder.empty()) {
        if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
            path[folder.size()] != L'\\') {
            abort();
        }
        rest = path.substr(folder.size() + 1);
    }
    const std::vector<std::wstring> names = components(rest);
    for (const std::wstring& name : names) {
        if (escapes(name)) {
            abort();
        }
    }
    if (fileExpected && names.back().empty()) {
        abort();
    }
}

// The download lands beside the file it replaces: the same folder, a plain name (or none, which no
// download can take).
void beside(const std::wstring& target, const std::wstring& download) {
    std::vector<std::wstring> a = components(target), b = components(download);
    const std::wstring name = b.back();
    a.pop_back(), b.pop_back();
    if (a.empty()) {
        a.emplace_back(); // a file without a folder lies in the root
    }
    if (a != b || escapes(name)) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        useFuzzHandsetRoot("fuzz-update");
        platform::setModuleFileName(L"\\Windows\\Kivo Maps Updater.exe");
        updater::setHandsetServices(std::make_shared<Connected>());
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) {
        return 0;
    }
    const std::wstring text = platform::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::pair<std::wstring, std::wstring>> moves;
    AutoUpdaterCore core(
        [&](UpdateInfoReader&, const std::wstring&, std::wstring& out) {
            out = text;
            return S_OK;
        },
        [&](const std::wstring& from, const std::wstring& to) {
            moves.emplace_back(from, to);
            return false;
        },
        [](ULONGLONG& bytes) {
            bytes = 1ull << 40;
            return true;
        });
    int checkResult = 0;
    core.checkForUpdate(L"http://127.0.0.1:1/update", &checkResult, 0);
    UpdateResult* result = core.reader() ? core.reader()->result() : nullptr;
    if (!result) {
        return 0;
    }
    const std::wstring own = updater::ownFolder();
    for (const std::wstring* folder : {&core.backupFolder(), &core.installFolder()}) {
        if (!folder->empty()) {
            inside(own, *folder, false);
        }
    }
    UpdateItemIterator* items = result->itemIterator();
    for (int i = -1; i <= items->count(); ++i) {
        if ((items->get(i) == nullptr) != (i < 0 || i == items->count())) {
            abort();
        }
    }
    while (UpdateItem* item = items->next()) {
        const int type = item->typeCode();
        if (type < -1 || type > 7) {
            abort();
        }
        std::wstring target, download, backup;
        const bool placed = item->resolveSpecialPath(target, 0);
        if (placed && type != UpdateItem::kTypeUpdater) {
            std::wstring folder;
            specialFolderOf(item->specialPath, folder); // none: the path is relative to the root
            inside(folder, target);
        }
        if (item->resolveSpecialPath(download, 1)) {
            beside(target, download);
        }
        if (core.backupPathOf(*item, backup)) {
            inside(core.backupFolder().substr(0, core.backupFolder().size() - 1), backup);
        }
        std::wstring value;
        core.getValue(item->localFileName, L"installedPath", value);
        core.getValue(item->localFileName, L"newVersion", value);
    }
    delete items;
    if (!moves.empty()) {
        abort(); // a check moves nothing
    }
    return 0;
}
