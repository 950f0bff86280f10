// The update core: asks the update host which files are offered, compares each offered file with the
// installed one and names the work folders of the update. It has no windows; the updater's main window
// runs the check on a worker thread and turns the outcome into a message.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "updater/core/AutoUpdater.h"
#include "updater/description/UpdateInfoReader.h"

class AutoUpdaterCore : public AutoUpdater {
public:
    // Outcomes of the operations.
    enum {
        AUTOUPDATE_ERROR = 0,
        AUTOUPDATE_SUCCESS = 1,
        AUTOUPDATE_ERROR_REQUESTSERVERANDPARSING = 2,
        AUTOUPDATE_ERROR_NOTFOUNDUPDATEITEMS = 3,
        AUTOUPDATE_ERROR_DOWNLOADITEM = 4,
        AUTOUPDATE_ERROR_INVALIDITEM = 5,
        AUTOUPDATE_ERROR_EXECUTEFILE = 6,
        AUTOUPDATE_ERROR_INSTALL = 7,
        AUTOUPDATE_ERROR_REQUESTSERVER = 8,
        AUTOUPDATE_ERROR_PARSEXML = 9,
        AUTOUPDATE_ERROR_DISKSPACE = 16,
        AUTOUPDATE_ERROR_WORKFOLDER = 17,
        AUTOUPDATE_ERROR_RESTORE = 18,
        AUTOUPDATE_ERROR_CONNECTION = 19,
        AUTOUPDATE_ERROR_SERVER = 20,
        AUTOUPDATE_CANCELLED = 21,
        AUTOUPDATE_ERROR_NETWORKREFUSED = 24,
    };
    // Check results.
    enum {
        CHECK_UP_TO_DATE = 1,       // nothing to update
        CHECK_UPDATE_OFFERED = 2,   // newer files are offered
        CHECK_UPDATE_REQUIRED = 3,  // an installed file is older than its item's critical version
        CHECK_UPDATER_OUTDATED = 4, // the updater must be replaced first
    };

    // How the description is fetched (the reader's own fetch unless tests give another).
    using Fetch =
        std::function<HRESULT(UpdateInfoReader& reader, const std::wstring& url, std::wstring& text)>;
    explicit AutoUpdaterCore(Fetch fetch = {});
    ~AutoUpdaterCore() override;
    AutoUpdaterCore(const AutoUpdaterCore&) = delete;
    AutoUpdaterCore& operator=(const AutoUpdaterCore&) = delete;

    void setListener(DownloadListener* listener) override { _listener = listener; }
    // Outcomes 1, 3, 8, 9, 19, 20, 21, 24; checkResult (when given) receives the check result once the
    // items were evaluated. reserved is not used.
    int checkForUpdate(std::wstring url, int* checkResult, int reserved) override;
    void cancel() override { _cancelled = true; }
    int lastCheckResult() const override { return _lastCheckResult; }
    int outdatedCount() const override { return _outdatedCount; }
    // "code", "status", "description" of the last description; "newVersion" or "installedPath" (the
    // resolved target) of the first item whose localFileName is fileName.
    bool getValue(const std::wstring& fileName, std::wstring key, std::wstring& value) override;
    // E_ABORT once cancelled; otherwise the listener's answer, E_ABORT if cancelled meanwhile.
    HRESULT onProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText);

    // The check result of the bound description's items (their states set on the way).
    int evaluateItems();
    // A bound result that lists at least one item.
    bool hasUpdateItems() const;

    bool cancelled() const { return _cancelled; }
    DownloadListener* listener() const { return _listener; }
    UpdateInfoReader* reader() const { return _reader; }
    // The work folders ("\backupfiles_<installed>\", "\installfiles_<new>\" in the updater's folder), empty
    // until a check has met the map program's item.
    const std::wstring& backupFolder() const { return _backupFolder; }
    const std::wstring& installFolder() const { return _installFolder; }

private:
    void nameWorkFolders(UpdateItem& mapProgram, const std::wstring& installedText);

    // Set by the UI thread while a worker reads it.
    std::atomic<bool> _cancelled{false};
    DownloadListener* _listener = nullptr;
    UpdateInfoReader* _reader = nullptr;
    int _lastCheckResult = CHECK_UP_TO_DATE;
    int _outdatedCount = 0;
    std::wstring _backupFolder;
    std::wstring _installFolder;
    Fetch _fetch;
};
