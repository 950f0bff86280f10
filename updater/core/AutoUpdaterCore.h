// The update core: asks the update host which files are offered, compares each offered file with the
// installed one and names the work folders of the update. It has no windows; the updater's main window
// runs the check on a worker thread and turns the outcome into a message.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "updater/core/AutoUpdater.h"
#include "updater/description/UpdateInfoReader.h"

// Whether an offered file's address is on the update host (http or https, the same host and port).
bool isFromUpdateHost(const std::wstring& url);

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
    // How files are moved and how much room the updater's volume has (the platform's unless tests give
    // others; a free-space function answering false means the platform cannot tell).
    using Move = std::function<bool(const std::wstring& from, const std::wstring& to)>;
    using FreeSpace = std::function<bool(ULONGLONG& bytes)>;
    explicit AutoUpdaterCore(Fetch fetch = {}, Move move = {}, FreeSpace freeSpace = {});
    ~AutoUpdaterCore() override;
    AutoUpdaterCore(const AutoUpdaterCore&) = delete;
    AutoUpdaterCore& operator=(const AutoUpdaterCore&) = delete;

    // The window sets and clears it on its own thread while the update's worker reports through it.
    void setListener(DownloadListener* listener) override { _listener.store(listener); }
    // Outcomes 1, 3, 8, 9, 19, 20, 21, 24; checkResult (when given) receives the check result once the
    // items were evaluated. reserved is not used.
    int checkForUpdate(std::wstring url, int* checkResult, int reserved) override;
    // Downloads the new updater beside the running one, verifies it and starts it with this process's id
    // as its command line; newPath receives its path, and window is destroyed when closeWindow is set.
    // Outcomes 1, 4, 5, 6, 21.
    int selfUpdate(HWND window, std::wstring& newPath, bool closeWindow) override;
    // At start-up of a copy started by selfUpdate (a command line of the old copy's process id): ends the
    // old copy and moves this one to fileName in the updater's folder, replacing the old file in one
    // step. Nothing happens without a command line; start-up goes on whatever the result.
    static void relocateSelf(const std::wstring& fileName, const std::wstring& commandLine);
    // Outcomes 1, 4, 5, 7, 16, 17, 18, 21. Every offered file is downloaded and verified before any
    // installed file is touched; the install is journalled in the backup folder so that a failure, or an
    // update cut short, puts the installed files back as they were.
    int update() override;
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

    // The steps of the update, usable one by one.
    bool checkDiskSpace();
    bool isTargetRunning();
    bool prepareFolders();
    bool backupItem(UpdateItem& item);
    // Where the item's installed file is kept during the install: its file name in the backup folder;
    // false (and an empty path) for a name that is not a plain file name, which would lead elsewhere.
    bool backupPathOf(const UpdateItem& item, std::wstring& path) const;
    // Refuses (E_ACCESSDENIED) a file that is not on the update host.
    HRESULT downloadItem(const std::wstring& url, const std::wstring& path);
    bool verifyItem(UpdateItem& item);
    bool verifyAll();
    bool installItems();
    bool restoreBackup();
    void removeWorkFolders();

    // At start-up, before anything else of the updater runs: undoes an update that was cut short. true
    // when nothing is left to undo.
    static bool recoverInterruptedUpdate();

    bool cancelled() const { return _cancelled; }
    DownloadListener* listener() const { return _listener.load(); }
    UpdateInfoReader* reader() const { return _reader; }
    // The work folders ("\backupfiles_<installed>\", "\installfiles_<new>\" in the updater's folder), empty
    // until a check has met the map program's item.
    const std::wstring& backupFolder() const { return _backupFolder; }
    const std::wstring& installFolder() const { return _installFolder; }

private:
    void nameWorkFolders(UpdateItem& mapProgram, const std::wstring& installedText);
    std::vector<UpdateItem*> outdatedItems() const; // the items not in state 1, in document order
    int download();                                 // the outcome of the download loop (1, 4)

    // Set by the UI thread while a worker reads it.
    std::atomic<bool> _cancelled{false};
    std::atomic<DownloadListener*> _listener{nullptr};
    UpdateInfoReader* _reader = nullptr;
    int _lastCheckResult = CHECK_UP_TO_DATE;
    int _outdatedCount = 0;
    std::wstring _backupFolder;
    std::wstring _installFolder;
    Fetch _fetch;
    Move _move;
    FreeSpace _freeSpace;
    // The install left files that could not be put back: the backup folder and its journal must stay.
    bool _keepBackup = false;
};
