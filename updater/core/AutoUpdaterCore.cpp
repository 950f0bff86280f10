// The check and the evaluation of the offered files.
#include "updater/core/AutoUpdaterCore.h"

#include "platform/fs.h"
#include "platform/urlmon.h"
#include "updater/core/UpdateJournal.h"
#include "updater/system/Handset.h"
#include "updater/system/Text.h"
#include "updater/system/Trace.h"
#include "updater/system/Versions.h"

// Each empty function is replaced by the platform's own, so the other methods can call all three
// without testing them.
AutoUpdaterCore::AutoUpdaterCore(Fetch fetch, Move move, FreeSpace freeSpace)
    : _fetch(std::move(fetch)), _move(std::move(move)), _freeSpace(std::move(freeSpace)) {
    if (!_fetch) {
        _fetch = [](UpdateInfoReader& reader, const std::wstring& url, std::wstring& text) {
            return reader.fetch(url, text);
        };
    }
    if (!_move) {
        _move = updater::platformMove();
    }
    if (!_freeSpace) {
        _freeSpace = [](ULONGLONG& bytes) {
            ULARGE_INTEGER free{};
            // A false answer leaves bytes unset, so the caller may read it only after true.
            if (!GetDiskFreeSpaceExW(updater::ownFolder().c_str(), nullptr, nullptr, &free)) {
                return false;
            }
            bytes = free.QuadPart;
            return true;
        };
    }
}

AutoUpdaterCore::~AutoUpdaterCore() {
    // The core holds its own reference to the reader and gives it up here; the listener is not
    // owned.
    if (_reader) {
        _reader->Release();
    }
}

int AutoUpdaterCore::checkForUpdate(std::wstring url, int* checkResult, int) {
    int state = updater::kNetworkFailed;
    // The connection comes before the resets below, so a failure here leaves the previous check's
    // reader and results in place.
    if (!updater::connectNetwork(state)) {
        return state == updater::kNetworkRefused ? AUTOUPDATE_ERROR_NETWORKREFUSED
                                                 : AUTOUPDATE_ERROR_CONNECTION;
    }
    _cancelled = false;
    _lastCheckResult = CHECK_UP_TO_DATE;
    _outdatedCount = 0;
    // Each check starts with a fresh reader. Pointers to the old result or its items must not be
    // kept across a check unless they hold their own reference.
    if (_reader) {
        _reader->Release();
    }
    _reader = new UpdateInfoReader;

    std::wstring text;
    if (FAILED(_fetch(*_reader, url, text))) {
        return AUTOUPDATE_ERROR_REQUESTSERVER;
    }
    if (FAILED(_reader->parse(text, updateInfoBindingTable(), kUpdateInfoBindingRows))) {
        return AUTOUPDATE_ERROR_PARSEXML;
    }
    // Listed items are evaluated whatever code the result carries; the code matters only when
    // there are none.
    if (hasUpdateItems()) {
        _lastCheckResult = evaluateItems();
        // The check result is stored even if a cancel turns the outcome into AUTOUPDATE_CANCELLED.
        if (checkResult) {
            *checkResult = _lastCheckResult;
        }
        return _cancelled ? AUTOUPDATE_CANCELLED : AUTOUPDATE_SUCCESS;
    }
    // With no items, a code other than 200 is the server's error; code 200 or no result at all
    // means nothing was listed.
    UpdateResult* result = _reader->result();
    return result && result->code != 200 ? AUTOUPDATE_ERROR_SERVER : AUTOUPDATE_ERROR_NOTFOUNDUPDATEITEMS;
}

bool AutoUpdaterCore::hasUpdateItems() const {
    return _reader && _reader->result() && !_reader->result()->items.empty();
}

void AutoUpdaterCore::nameWorkFolders(UpdateItem& mapProgram, const std::wstring& installedText) {
    // The first names stay for the life of the core; later checks do not rename the folders.
    if (!_backupFolder.empty() || !_installFolder.empty()) {
        return;
    }
    // The folders are deleted with all they hold after an update, so their names must stay what they
    // look like: a version the description gives is taken only as four plain numbers.
    if (!updater::isPlainVersion(mapProgram.newVersion)) {
        updater::tracef(L"invalid newVersion : %s\n", mapProgram.newVersion.c_str());
        return;
    }
    const std::wstring own = updater::ownFolder();
    _backupFolder = own + L"\\backupfiles_" + installedText + L"\\";
    _installFolder = own + L"\\installfiles_" + mapProgram.newVersion + L"\\";
}

int AutoUpdaterCore::evaluateItems() {
    if (!hasUpdateItems()) {
        return CHECK_UP_TO_DATE;
    }
    int result = CHECK_UP_TO_DATE;
    // _outdatedCount is only added to here: checkForUpdate zeroes it beforehand, and a direct
    // second call would count the items again.
    for (UpdateItem* item : _reader->result()->items) {
        // Set before the paths are resolved, so that a refused item stays current and selfUpdate
        // passes it over.
        item->state = UpdateItem::kCurrent;
        std::wstring target, download;
        if (!item->resolveSpecialPath(target, 0) || !item->resolveSpecialPath(download, 1)) {
            // A file the description would place outside its folder is never touched.
            updater::tracef(L"invalid item path : %s\n", item->localFileName.c_str());
            continue;
        }
        std::wstring installedText;
        const updater::VersionNumber installed = updater::fileVersionNumber(target, installedText);
        const updater::VersionNumber newVersion = updater::parseVersion(item->newVersion);
        const updater::VersionNumber critical = updater::parseVersion(item->criticalVersion);
        // Done before the version test, so the work folders get their names even when the map
        // program is current and only other files are outdated.
        if (item->typeCode() == UpdateItem::kTypeMapProgram) {
            nameWorkFolders(*item, installedText);
        }
        if (newVersion <= installed) {
            continue;
        }
        ++_outdatedCount;
        if (critical > installed) {
            item->state = UpdateItem::kCritical;
            result = CHECK_UPDATE_REQUIRED;
        } else {
            item->state = UpdateItem::kOutdated;
            // A required update found earlier is not weakened by a later optional one.
            if (result != CHECK_UPDATE_REQUIRED) {
                result = CHECK_UPDATE_OFFERED;
            }
        }
        // An outdated updater overrides the results so far and is taken out of the count. The loop
        // stops, so the items after it are not evaluated.
        if (item->typeCode() == UpdateItem::kTypeUpdater) {
            --_outdatedCount;
            result = CHECK_UPDATER_OUTDATED;
            break;
        }
    }
    return result;
}

bool AutoUpdaterCore::getValue(const std::wstring& fileName, std::wstring key, std::wstring& value) {
    UpdateResult* result = _reader ? _reader->result() : nullptr;
    if (!result) {
        return false;
    }
    // These three keys belong to the whole result, so fileName is ignored for them.
    if (key == L"code") {
        value = std::to_wstring(result->code);
        return true;
    }
    if (key == L"status") {
        value = result->status;
        return true;
    }
    if (key == L"description") {
        value = result->description;
        return true;
    }
    for (UpdateItem* item : result->items) {
        if (item->localFileName != fileName) {
            continue;
        }
        if (key == L"newVersion") {
            value = item->newVersion;
            return true;
        }
        if (key == L"installedPath") {
            std::wstring path;
            // If the path is refused the search goes on to a later item of the same name. On a
            // false return value is left unchanged.
            if (item->resolveSpecialPath(path, 0)) {
                value = path;
                return true;
            }
        }
    }
    return false;
}

HRESULT AutoUpdaterCore::onProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) {
    if (_cancelled) {
        return E_ABORT;
    }
    // Loaded once, so the null test and the call use the same pointer even if the window clears
    // the listener in between.
    if (DownloadListener* listener = _listener.load()) {
        listener->onProgress(progress, progressMax, statusCode, statusText);
    }
    // Read again because the user may cancel while the listener is running.
    return _cancelled ? E_ABORT : S_OK;
}
