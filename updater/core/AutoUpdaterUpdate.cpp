// The update: download every offered file into the install folder and verify it, and only then move
// the installed files to the backup folder and the new ones into place, under a journal that lets a
// failure, or the next start after an update cut short, put everything back.
#include <sys/stat.h>

#include <algorithm>
#include <cwctype>

#include "app/toolkit/ShellFunctions.h"
#include "platform/fs.h"
#include "platform/urlmon.h"
#include "platform/win.h"
#include "updater/core/AutoUpdaterCore.h"
#include "updater/core/DownloadStatusCallback.h"
#include "updater/core/UpdateJournal.h"
#include "updater/description/UpdateInfoReader.h"
#include "updater/system/Md5.h"
#include "updater/system/Processes.h"
#include "updater/system/Text.h"
#include "updater/system/Trace.h"
#include "updater/system/Versions.h"

namespace {

constexpr ULONGLONG kSpareBytes = 1048576;

// A work folder's name ends in "\"; the file calls take it without.
std::wstring folderPath(const std::wstring& folder) {
    return !folder.empty() && folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
}

// A download arrives without the execute permission a program needs: it takes the mode of the file it
// replaces, and a program that replaces nothing may run.
void takeMode(UpdateItem& item, const std::wstring& target, const std::wstring& download) {
    struct stat st {};
    mode_t mode = 0;
    if (::stat(platform::nativePath(target).c_str(), &st) == 0) {
        mode = st.st_mode & 0777;
    } else if (item.typeCode() == UpdateItem::kTypeMapProgram ||
               item.typeCode() == UpdateItem::kTypeUpdater) {
        mode = 0755;
    }
    if (mode) {
        ::chmod(platform::nativePath(download).c_str(), mode);
    }
}

} // namespace

std::vector<UpdateItem*> AutoUpdaterCore::outdatedItems() const {
    std::vector<UpdateItem*> items;
    if (hasUpdateItems()) {
        for (UpdateItem* item : _reader->result()->items) {
            if (item->state != UpdateItem::kCurrent) {
                items.push_back(item);
            }
        }
    }
    return items;
}

bool AutoUpdaterCore::checkDiskSpace() {
    if (!_reader || !_reader->result()) {
        return false;
    }
    ULONGLONG needed = kSpareBytes;
    for (UpdateItem* item : outdatedItems()) {
        // A negative size from the description must not make room that is not there.
        needed += ULONGLONG(std::max<int64_t>(item->fileSize, 0));
    }
    ULONGLONG free = 0;
    if (!_freeSpace(free)) {
        return true;
    }
    return free >= needed;
}

bool AutoUpdaterCore::isTargetRunning() {
    for (UpdateItem* item : outdatedItems()) {
        std::wstring target;
        std::vector<DWORD> ids;
        if (item->resolveSpecialPath(target, 0) &&
            updater::findProcessByName(updater::fileNameOf(target), ids) && !ids.empty()) {
            return true;
        }
    }
    return false;
}

bool AutoUpdaterCore::prepareFolders() {
    if (_lastCheckResult == CHECK_UP_TO_DATE) {
        return true;
    }
    for (const std::wstring* folder : {&_backupFolder, &_installFolder}) {
        const std::wstring path = folderPath(*folder);
        if (path.empty()) {
            return false;
        }
        if (!updater::fileExists(path) && !CreateDirectoryW(path.c_str(), nullptr)) {
            return false;
        }
    }
    return true;
}

bool AutoUpdaterCore::backupPathOf(const UpdateItem& item, std::wstring& path) const {
    // The updater's own item names its file nowhere else, so its name is checked here.
    if (_backupFolder.empty() || !isPlainFileName(item.localFileName)) {
        path.clear();
        return false;
    }
    path = _backupFolder + item.localFileName;
    return true;
}

bool AutoUpdaterCore::backupItem(UpdateItem& item) {
    std::wstring target;
    if (!item.resolveSpecialPath(target, 0)) {
        return false;
    }
    if (!updater::fileExists(target)) {
        return true;
    }
    std::wstring backup;
    if (!backupPathOf(item, backup)) {
        return false;
    }
    std::vector<DWORD> ids;
    if (updater::findProcessByName(updater::fileNameOf(target), ids) && !ids.empty()) {
        updater::terminateProcesses(ids);
    }
    if (!_move(target, backup)) {
        return false;
    }
    item.setBackupPath(backup);
    return true;
}

namespace {

// "host[:port]" of an http or https address, lower-cased; empty for any other address.
std::wstring authorityOf(const std::wstring& url) {
    size_t start = 0;
    if (url.rfind(L"http://", 0) == 0) {
        start = 7;
    } else if (url.rfind(L"https://", 0) == 0) {
        start = 8;
    } else {
        return std::wstring();
    }
    std::wstring authority = url.substr(start, url.find_first_of(L"/?#", start) - start);
    std::transform(authority.begin(), authority.end(), authority.begin(), ::towlower);
    return authority;
}

} // namespace

bool isFromUpdateHost(const std::wstring& url) {
    // The description is not signed and its digests travel with it, so the files it offers, which the
    // updater installs and starts, may come only from the update host itself.
    std::wstring host = updateHosts()[0].name;
    host = host.substr(0, host.find(L'/'));
    std::transform(host.begin(), host.end(), host.begin(), ::towlower);
    const std::wstring authority = authorityOf(url);
    return !authority.empty() && authority.find(L'@') == std::wstring::npos && authority == host;
}

HRESULT AutoUpdaterCore::downloadItem(const std::wstring& url, const std::wstring& path) {
    if (!isFromUpdateHost(url)) {
        updater::trace(L"refused a file from another host than the update host");
        if (DownloadListener* listener = _listener.load()) {
            listener->onBegin(url, path);
            listener->onEnd(url, path, E_ACCESSDENIED);
        }
        return E_ACCESSDENIED;
    }
    if (DownloadListener* listener = _listener.load()) {
        listener->onBegin(url, path);
    }
    DownloadStatusCallback* callback = new DownloadStatusCallback(_listener.load());
    const HRESULT result = URLDownloadToFileW(nullptr, url.c_str(), path.c_str(), 0, callback);
    callback->Release();
    if (DownloadListener* listener = _listener.load()) {
        listener->onEnd(url, path, result);
    }
    return result;
}

bool AutoUpdaterCore::verifyItem(UpdateItem& item) {
    std::wstring path;
    if (!item.resolveSpecialPath(path, 1)) {
        return false;
    }
    std::wstring text;
    if (updater::fileVersionNumber(path, text) < updater::parseVersion(item.newVersion)) {
        return false;
    }
    return updater::md5OfFile(path, item.hashcode, updater::kAlgorithmMd5) == 0;
}

bool AutoUpdaterCore::verifyAll() {
    for (UpdateItem* item : outdatedItems()) {
        if (!verifyItem(*item)) {
            updater::tracef(L"invalid item : %s\n", item->localFileName.c_str());
            return false;
        }
    }
    return true;
}

int AutoUpdaterCore::download() {
    for (UpdateItem* item : outdatedItems()) {
        if (_cancelled) {
            break;
        }
        const std::wstring path = _installFolder + updater::urlFileName(item->fileUrl);
        item->setDownloadPath(path);
        if (verifyItem(*item)) {
            // Already here from an earlier attempt: shown as if just downloaded.
            if (DownloadListener* listener = _listener.load()) {
                listener->onBegin(item->fileUrl, path);
                listener->onProgress(100, 100, BINDSTATUS_ENDDOWNLOADDATA, nullptr);
                listener->onEnd(item->fileUrl, path, S_OK);
            }
            continue;
        }
        if (downloadItem(item->fileUrl, path) < 0) {
            return AUTOUPDATE_ERROR_DOWNLOADITEM;
        }
    }
    return AUTOUPDATE_SUCCESS;
}

bool AutoUpdaterCore::installItems() {
    const std::vector<UpdateItem*> items = outdatedItems();
    if (items.empty()) {
        return true;
    }
    std::vector<updater::JournalEntry> entries;
    for (UpdateItem* item : items) {
        std::wstring target, backup;
        if (!item->resolveSpecialPath(target, 0) || !backupPathOf(*item, backup)) {
            return false;
        }
        entries.push_back({target, backup, updater::fileExists(target), item->hashcode});
    }
    // Nothing is moved before the journal names every file that will be.
    if (!updater::writeJournal(_backupFolder, entries)) {
        return false;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        std::wstring download;
        if (items[i]->resolveSpecialPath(download, 1)) {
            takeMode(*items[i], entries[i].target, download);
        }
        // A file that cannot be kept is not replaced: the update stops here.
        if (!backupItem(*items[i]) || download.empty() || !_move(download, entries[i].target)) {
            updater::tracef(L"install : cannot place %s\n", entries[i].target.c_str());
            return false;
        }
    }
    updater::removeJournal(_backupFolder);
    return true;
}

bool AutoUpdaterCore::restoreBackup() {
    std::vector<updater::JournalEntry> entries;
    if (_backupFolder.empty() || !updater::readJournal(_backupFolder, entries)) {
        return true; // nothing was moved
    }
    if (!updater::rollBack(entries, _move)) {
        _keepBackup = true;
        return false;
    }
    updater::removeJournal(_backupFolder);
    return true;
}

void AutoUpdaterCore::removeWorkFolders() {
    HWND owner = GetForegroundWindow();
    // Kept files that could not go back stay, with their journal, for the next start to put back.
    if (!_keepBackup && !_backupFolder.empty()) {
        deletePath(owner, folderPath(_backupFolder).c_str());
    }
    if (!_installFolder.empty()) {
        deletePath(owner, folderPath(_installFolder).c_str());
    }
}

int AutoUpdaterCore::update() {
    _keepBackup = false;
    if (!checkDiskSpace()) {
        return AUTOUPDATE_ERROR_DISKSPACE;
    }
    if (isTargetRunning()) {
        return AUTOUPDATE_ERROR_RESTORE;
    }
    if (_lastCheckResult != CHECK_UP_TO_DATE && !_backupFolder.empty()) {
        // An earlier attempt of this update that was cut short is undone first; a backup folder without
        // a journal holds nothing that still needs to go back.
        if (!restoreBackup()) {
            return AUTOUPDATE_ERROR_RESTORE;
        }
        deletePath(GetForegroundWindow(), folderPath(_backupFolder).c_str());
    }
    if (!prepareFolders()) {
        return AUTOUPDATE_ERROR_WORKFOLDER;
    }
    int outcome = download();
    if (outcome == AUTOUPDATE_ERROR_DOWNLOADITEM || _cancelled) {
        outcome = restoreBackup() ? AUTOUPDATE_ERROR_DOWNLOADITEM : AUTOUPDATE_ERROR_RESTORE;
    } else if (!verifyAll() || _cancelled) {
        outcome = restoreBackup() ? AUTOUPDATE_ERROR_INVALIDITEM : AUTOUPDATE_ERROR_RESTORE;
    } else if (!installItems()) {
        outcome = restoreBackup() ? AUTOUPDATE_ERROR_INSTALL : AUTOUPDATE_ERROR_RESTORE;
    } else {
        outcome = AUTOUPDATE_SUCCESS;
    }
    removeWorkFolders();
    return _cancelled ? AUTOUPDATE_CANCELLED : outcome;
}

bool AutoUpdaterCore::recoverInterruptedUpdate() {
    return updater::recoverInterruptedUpdates(updater::ownFolder());
}
