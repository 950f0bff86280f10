/*
 * Drives the updater from its start to the launch of the map program as a chain of window
 * messages. The first paint with a real client area starts the workflow, which leads to a check on
 * a worker thread; the worker posts its outcome as WM_USER, and the handler opens a box, updates
 * the updater itself or launches the map program. Box buttons return as WM_COMMAND and choose the
 * next step, such as the update thread. Both workers use the shared m_core, so onDestroy waits for
 * them before it releases the core.
 */
#include "updater/app/UpdaterMainWindow.h"

#include "platform/com.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "toolkit/GdiKit.h"
#include "updater/app/UpdaterDrawing.h"
#include "updater/core/StoreVersions.h"
#include "updater/description/UpdateInfoReader.h"
#include "updater/system/Handset.h"
#include "updater/system/Programs.h"
#include "updater/system/Text.h"
#include "updater/system/Trace.h"

namespace {

constexpr UINT kBackgroundPng = 150;
const wchar_t kMapProgram[] = L"Kivo Maps.exe";

// The query fills a separate variable, so a failed read or a value of another type leaves the
// fallback untouched.
DWORD readSetting(const wchar_t* name, DWORD fallback) {
    HKEY key = nullptr;
    DWORD value = fallback;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, updater::kMapProgramKey, 0, 0, &key) == ERROR_SUCCESS) {
        DWORD type = 0, size = sizeof value;
        DWORD read = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD) {
            value = read;
        }
        RegCloseKey(key);
    }
    return value;
}

void writeSetting(const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, updater::kMapProgramKey, 0, nullptr, 0, 0, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
}

void bringForward(HWND window) {
    // The lowest bit brings the window's last active pop-up forward too.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(window) | 1));
}

} // namespace

UpdaterMainWindow::UpdaterMainWindow(std::wstring commandLine) : m_commandLine(std::move(commandLine)) {}

UpdaterMainWindow::~UpdaterMainWindow() {
    m_progressDialog.reset();
    m_fullScreen.reset();
}

// The order of the checks matters: a running map program ends this start before any conflicting
// program is closed. A second updater gives way to the first only when it has no command line,
// because a copy started by the hand-over may still find the old window and must carry on.
int PreMessageLoop(UpdaterMainWindow& window, const std::wstring& commandLine) {
    if (HWND map = FindWindowW(L"KIVO_MAP_MAIN", nullptr)) {
        bringForward(map);
        return 1;
    }
    if (!updater::CloseConflictingPrograms()) {
        return 1;
    }
    if (HWND running = FindWindowW(L"KivoMapUpdater.MainWindow", nullptr); running && commandLine.empty()) {
        bringForward(running);
        return 1;
    }
    RECT rect{0, 0, 1, 1};
    if (!window.Create(nullptr, rect, L"Kivo 지도")) {
        return 1;
    }
    window.ShowWindow(SW_SHOW);
    window.UpdateWindow();
    SHFullScreen(window.m_hWnd, SHFS_HIDESIPBUTTON);
    return 0;
}

LRESULT UpdaterMainWindow::onCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // COM serves the PNG drawing on this thread. Success is remembered because only a successful
    // call, S_FALSE included, may be balanced by CoUninitialize in onDestroy.
    m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    if (!m_fullScreen) {
        m_fullScreen = std::make_unique<FullScreenHelper>();
    }
    m_fullScreen->setFullScreen(m_hWnd, nullptr, 1);
    return 0;
}

LRESULT UpdaterMainWindow::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (client.right <= 0 || client.bottom <= 0) {
        EndPaint(m_hWnd, &ps);
        return 0; // the workflow waits for a paint of the real window
    }
    {
        OffscreenBuffer buffer;
        buffer.create(m_hWnd, client.right, client.bottom);
        fillRect(buffer.dc(), client, updater::kBackgroundColour);
        updater::drawPngResource(buffer.dc(), kBackgroundPng);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer.dc(), 0, 0, SRCCOPY);
    }
    EndPaint(m_hWnd, &ps);
    if (!m_painted) {
        // Set before the call, so that a further paint arriving while the workflow opens a box
        // can't start it a second time.
        m_painted = true;
        startWorkflow();
    }
    return 0;
}

// Opens a box whose buttons send firstId or secondId to onCommand. A firstCaption of 0 leaves the
// caption text unset, and the handle is kept so that onDestroy can take down a box still open.
void UpdaterMainWindow::showBox(UINT messageId, int style, UINT firstId, UINT secondId, UINT firstCaption,
                                UINT titleId) {
    MessageBoxTexts texts;
    texts.firstId = firstId;
    texts.secondId = secondId;
    if (firstCaption) {
        texts.firstCaption = updater::loadText(firstCaption);
    }
    m_messageBox = UpdaterMessageBox::show(m_hWnd, updater::loadText(messageId), updater::loadText(titleId),
                                           style, &texts);
}

// Serves two moments: before the check, with ID_CONNECT and the check box, and before a download,
// with ID_UPDATE and no check box. The ids decide which step onCommand takes after the answer.
void UpdaterMainWindow::showConnectionQuestion(UINT connectId, UINT cancelId, bool withCheckBox) {
    MessageBoxTexts texts;
    texts.firstCaption = updater::loadText(18);
    texts.firstId = connectId;
    texts.secondId = cancelId;
    texts.showCheckBox = withCheckBox ? 1 : 0;
    texts.checkBoxCaption = withCheckBox ? updater::loadText(20) : std::wstring();
    const UINT message = updater::deviceModelClass() == 2 ? 17 : 25;
    m_messageBox = UpdaterMessageBox::show(m_hWnd, updater::loadText(message), updater::loadText(19),
                                           UpdaterMessageBox::kStyleYesNo, &texts);
}

void UpdaterMainWindow::startWorkflow() {
    if (updater::isPhoneRadioOff()) {
        showNoNetworkNotice();
        return;
    }
    if (!m_commandLine.empty()) {
        startCheck(); // the new copy after the hand-over: the user has agreed already
        return;
    }
    const int modelClass = updater::deviceModelClass();
    // Read once per run and not refreshed when ID_CONNECT stores a new answer. A user who agrees
    // during this run therefore still has 0 here and isn't asked again before the download.
    m_useNetwork = readSetting(L"updater.app.usenetwork", 0);
    // The stored value travels in lParam because ID_CONNECT writes it back: over a wireless
    // connection a stored 0 stays 0, so going ahead without a question doesn't count as consent
    // for later runs. Without such a connection, a nonzero setting goes straight on and 0 brings
    // up the question.
    if (modelClass != 2 && updater::isWirelessConnected()) {
        ::PostMessageW(m_hWnd, WM_COMMAND, ID_CONNECT, m_useNetwork);
    } else if (m_useNetwork != 0) {
        ::PostMessageW(m_hWnd, WM_COMMAND, ID_CONNECT, 1);
    } else {
        showConnectionQuestion(ID_CONNECT, ID_CONNECT_CANCEL, true);
    }
}

// Creates what the later steps rely on: the check thread uses m_core at once, and startUpdate
// expects both the core and the dialog object. Existing ones are kept, and a check still running
// is left alone.
void UpdaterMainWindow::startCheck() {
    if (m_checkThread && m_checkThread->running()) {
        return;
    }
    if (!m_core) {
        m_core = std::make_unique<AutoUpdaterCore>();
    }
    if (!m_progressDialog) {
        m_progressDialog = std::make_unique<ProgressDialog>();
    }
    m_checkThread = std::make_unique<WorkerThread>(this, kCheck);
}

void UpdaterMainWindow::runJob(Job job) {
    if (job == kCheck) {
        checkThreadProc();
    } else {
        updateThreadProc();
    }
}

// Runs on the check thread and gets two answers: outcome says whether the check worked,
// checkResult what it found. A success posts checkResult and a failure posts outcome, so lParam
// has a different meaning for each message. A cancelled check posts nothing, since cancelling
// belongs to closing the window.
void UpdaterMainWindow::checkThreadProc() {
    std::wstring url;
    buildUpdateInfoUrl(url);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // COM is set up per thread, so the window thread's initialisation isn't relied on here.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    int checkResult = AutoUpdaterCore::CHECK_UP_TO_DATE;
    const int outcome = m_core->checkForUpdate(url, &checkResult, 0);
    CoUninitialize();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    if (outcome == AutoUpdaterCore::AUTOUPDATE_SUCCESS) {
        ::PostMessageW(m_hWnd, WM_USER, WM_UPDATER_CHECK_DONE, checkResult);
    } else if (outcome == AutoUpdaterCore::AUTOUPDATE_ERROR_NETWORKREFUSED) {
        ::PostMessageW(m_hWnd, WM_USER, WM_UPDATER_NETWORK_REFUSED, 0);
    } else if (outcome != AutoUpdaterCore::AUTOUPDATE_CANCELLED) {
        ::PostMessageW(m_hWnd, WM_USER, WM_UPDATER_CHECK_FAILED, outcome);
    }
}

void UpdaterMainWindow::updateThreadProc() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const int outcome = m_core->update();
    CoUninitialize();
    if (outcome == AutoUpdaterCore::AUTOUPDATE_SUCCESS) {
        ::PostMessageW(m_hWnd, WM_USER, WM_UPDATER_UPDATE_DONE, 0);
    } else if (outcome != AutoUpdaterCore::AUTOUPDATE_CANCELLED) {
        ::PostMessageW(m_hWnd, WM_USER, WM_UPDATER_UPDATE_FAILED, outcome);
    }
}

// Brings worker results back to the window's thread, where boxes are opened and the core is
// released.
LRESULT UpdaterMainWindow::onWorkerMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (wParam) {
    case WM_UPDATER_CHECK_FAILED:
        onFailedCheckForUpdate(int(lParam));
        break;
    case WM_UPDATER_CHECK_DONE:
        dispatchCheckResult(int(lParam));
        break;
    case WM_UPDATER_UPDATE_FAILED:
        onFailedUpdate(int(lParam));
        break;
    case WM_UPDATER_UPDATE_DONE:
        closeProgressDialog();
        startMapProgram();
        break;
    case WM_UPDATER_QUIT:
        ::DestroyWindow(m_hWnd);
        break;
    case WM_UPDATER_NETWORK_REFUSED:
        ::PostMessageW(m_hWnd, WM_COMMAND, ID_QUIT, 0);
        break;
    default:
        break;
    }
    return 0;
}

void UpdaterMainWindow::dispatchCheckResult(int checkResult) {
    // Must come before the branches: launching the map program destroys the window, and onDestroy
    // then releases the core that this call reads.
    updater::storeVersions(*m_core);
    switch (checkResult) {
    case AutoUpdaterCore::CHECK_UP_TO_DATE:
        closeProgressDialog();
        startMapProgram();
        break;
    case AutoUpdaterCore::CHECK_UPDATE_OFFERED:
        askUpdate();
        break;
    case AutoUpdaterCore::CHECK_UPDATE_REQUIRED:
        onUpdateRequired();
        break;
    case AutoUpdaterCore::CHECK_UPDATER_OUTDATED:
        onSelfUpdate();
        break;
    default:
        break;
    }
}

void UpdaterMainWindow::askUpdate() {
    // A stored 0 silences optional offers and goes straight to the map program; a missing setting
    // counts as 1 and asks.
    if (readSetting(L"settings.update.enable", 1) > 0) {
        showBox(4, UpdaterMessageBox::kStyleYesNo, ID_UPDATE, ID_UPDATE_CANCEL, 10);
    } else {
        startMapProgram();
    }
}

// Ignores the setting that silences offers. It uses the same button ids as askUpdate, so declining
// starts the map program here too.
void UpdaterMainWindow::onUpdateRequired() {
    showBox(5, UpdaterMessageBox::kStyleYesNo, ID_UPDATE, ID_UPDATE_CANCEL, 10);
}

void UpdaterMainWindow::onSelfUpdate() {
    m_core->setListener(nullptr);
    std::wstring path;
    // The core destroys this window when the new copy has started; the core itself must outlive the call.
    m_selfUpdating = true;
    // Runs on the window's thread, not on a worker. On success onDestroy can run inside this call;
    // it sees m_selfUpdating and leaves the core alone, and the core is then released below once
    // the window is gone.
    const int outcome = m_core->selfUpdate(m_hWnd, path, true);
    m_selfUpdating = false;
    if (outcome == AutoUpdaterCore::AUTOUPDATE_SUCCESS) {
        if (!::IsWindow(m_hWnd)) {
            m_core.reset();
        }
        return;
    }
    switch (outcome) {
    case AutoUpdaterCore::AUTOUPDATE_ERROR:
        updater::trace(L"onSelfUpdate : AutoUpdaterCore::AUTOUPDATE_ERROR\n");
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_DOWNLOADITEM:
        updater::trace(L"onSelfUpdate : AutoUpdaterCore::AUTOUPDATE_ERROR_DOWNLOADITEM\n");
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_INVALIDITEM:
        updater::trace(L"onSelfUpdate : AutoUpdaterCore::AUTOUPDATE_ERROR_INVALIDITEM\n");
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_EXECUTEFILE:
        updater::trace(L"onSelfUpdate : AutoUpdaterCore::AUTOUPDATE_ERROR_EXECUTEFILE\n");
        break;
    default:
        break;
    }
    // A failed self-update doesn't hold the user up: the map program starts as it is installed.
    startMapProgram();
}

// Sorts failures into three boxes: no connection, a server error with the description held by the
// core, and a general text for the rest. Their buttons all lead onCommand to start the map
// program.
void UpdaterMainWindow::onFailedCheckForUpdate(int outcome) {
    if (outcome == AutoUpdaterCore::AUTOUPDATE_ERROR_CONNECTION) {
        showBox(7, UpdaterMessageBox::kStyleOk, ID_CONNECTION_FAILED);
        return;
    }
    if (outcome == AutoUpdaterCore::AUTOUPDATE_ERROR_SERVER) {
        std::wstring description;
        if (!m_core) {
            startMapProgram();
            return;
        }
        m_core->getValue(L"", L"description", description);
        MessageBoxTexts texts;
        texts.firstId = ID_SERVER_ERROR;
        m_messageBox = UpdaterMessageBox::show(m_hWnd, description, updater::loadText(21),
                                               UpdaterMessageBox::kStyleOk, &texts);
        return;
    }
    switch (outcome) {
    case AutoUpdaterCore::AUTOUPDATE_ERROR_REQUESTSERVERANDPARSING:
        updater::trace(
            L"onFailedCheckForUpdate : AutoUpdaterCore::AUTOUPDATE_ERROR_REQUESTSERVERANDPARSING\n");
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_NOTFOUNDUPDATEITEMS:
        updater::trace(L"onFailedCheckForUpdate :  AutoUpdaterCore::AUTOUPDATE_ERROR_NOTFOUNDUPDATEITEMS\n");
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_REQUESTSERVER:
        updater::trace(L"onFailedCheckForUpdate :  AutoUpdaterCore::AUTOUPDATE_ERROR_REQUESTSERVER\n");
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_PARSEXML:
        updater::trace(L"onFailedCheckForUpdate :  AutoUpdaterCore::AUTOUPDATE_ERROR_PARSEXML\n");
        break;
    default:
        break;
    }
    showBox(8, UpdaterMessageBox::kStyleOk, ID_CHECK_FAILED);
}

// Picks a text and a button style by outcome. An install failure gives text 14 with retry and
// cancel, an unlisted outcome keeps text 6 with the same buttons, and lack of disk space gives
// text 11 with a single button that goes on to the map program.
void UpdaterMainWindow::onFailedUpdate(int outcome) {
    closeProgressDialog();
    UINT message = 6;
    int style = UpdaterMessageBox::kStyleYesNo;
    switch (outcome) {
    case AutoUpdaterCore::AUTOUPDATE_ERROR_DOWNLOADITEM:
        updater::trace(L"onFailedUpdate : AutoUpdaterCore::AUTOUPDATE_ERROR_DOWNLOADITEM\n");
        message = 16;
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_INVALIDITEM:
        updater::trace(L"onFailedUpdate : AutoUpdaterCore::AUTOUPDATE_ERROR_INVALIDITEM\n");
        message = 13;
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_INSTALL:
        updater::trace(L"onFailedUpdate : AutoUpdaterCore::AUTOUPDATE_ERROR_INSTALL\n");
        message = 14;
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_DISKSPACE:
        message = 11;
        style = UpdaterMessageBox::kStyleOk;
        break;
    case AutoUpdaterCore::AUTOUPDATE_ERROR_RESTORE:
        message = 15;
        break;
    default:
        break;
    }
    if (style == UpdaterMessageBox::kStyleOk) {
        showBox(message, style, ID_DISK_SPACE);
    } else {
        showBox(message, style, ID_RETRY, ID_RETRY_CANCEL);
    }
}

void UpdaterMainWindow::showNoNetworkNotice() {
    showBox(24, UpdaterMessageBox::kStyleOk, ID_RADIO_OFF);
}

LRESULT UpdaterMainWindow::onCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    m_messageBox = nullptr; // a box has answered and is going
    switch (LOWORD(wParam)) {
    case ID_CONNECTION_FAILED:
    case ID_SERVER_ERROR:
    case ID_CHECK_FAILED:
    case ID_UPDATE_CANCEL:
    case ID_RETRY_CANCEL:
    case ID_DISK_SPACE:
        startMapProgram();
        break;
    case ID_UPDATE:
        // The question reuses ID_UPDATE, so the flag has to be cleared first: the first ID_UPDATE
        // finds 1 and asks, the second finds 0 and starts the download. Left at 1, the question
        // would come back after each agreement.
        if (m_useNetwork == 1) {
            // Checked without asking: the user sees the connection notice once before the download.
            m_useNetwork = 0;
            showConnectionQuestion(ID_UPDATE, ID_UPDATE_CANCEL, false);
        } else {
            startUpdate();
            startUpdateThread();
        }
        break;
    case ID_RETRY:
        startUpdate();
        startUpdateThread();
        break;
    case ID_CONNECT:
        // lParam carries the answer to remember, reduced to 0 or 1; it decides whether the next
        // start asks.
        writeSetting(L"updater.app.usenetwork", lParam != 0 ? 1 : 0);
        startCheck();
        break;
    // Posted rather than done here, so the window is destroyed after this handler has returned.
    case ID_CONNECT_CANCEL:
        ::PostMessageW(m_hWnd, WM_USER, WM_UPDATER_QUIT, 0);
        break;
    case ID_QUIT:
    case ID_RADIO_OFF:
        ::DestroyWindow(m_hWnd);
        break;
    default:
        break;
    }
    return 0;
}

// Closing comes first because it detaches the listener, and destroying an old window zeroes the
// file count. A listener or count set before it would be lost, and a retry would draw its bar
// against a total of 0. The core and the dialog object must exist, which startCheck has seen to.
void UpdaterMainWindow::startUpdate() {
    closeProgressDialog();
    m_core->setListener(m_progressDialog.get());
    m_progressDialog->setFileCount(m_core->outdatedCount());
    m_progressDialog->open(m_hWnd);
}

// Called after startUpdate, so that the listener is in place before the first download begins. The
// wait keeps two updates from using the core at once.
void UpdaterMainWindow::startUpdateThread() {
    if (m_updateThread) {
        m_updateThread->waitFor(INFINITE); // it has posted its outcome: it is ending
    }
    m_updateThread = std::make_unique<WorkerThread>(this, kUpdate);
}

// Detaches the listener before the window goes, so the core isn't left reporting to a closed
// dialog. The dialog object itself stays for a retry.
void UpdaterMainWindow::closeProgressDialog() {
    if (m_core) {
        m_core->setListener(nullptr);
    }
    if (m_progressDialog && m_progressDialog->IsWindow()) {
        m_progressDialog->DestroyWindow();
    }
}

// Prefers the path the core gives for the map program and falls back to the updater's own folder
// when there is no core, no path or no such file. The last line runs onDestroy before it returns,
// which releases the core, so callers must not use m_core afterwards.
void UpdaterMainWindow::startMapProgram() {
    std::wstring path;
    if (!m_core || !m_core->getValue(kMapProgram, L"installedPath", path) || !updater::fileExists(path)) {
        path = updater::ownFolder() + L"\\" + kMapProgram;
    }
    updater::launchProgram(path, L"", false);
    ::DestroyWindow(m_hWnd);
}

// Cancels in two places: the core stops its own work, and the dialog's flag aborts a running
// download at its next progress call. Each thread then gets up to 5 seconds, so closing can take
// about 10 before onDestroy goes on to wait without a limit.
void UpdaterMainWindow::stopThreads() {
    if (m_core) {
        m_core->cancel();
    }
    if (m_progressDialog) {
        m_progressDialog->setCancel(true);
    }
    for (WorkerThread* worker : {m_checkThread.get(), m_updateThread.get()}) {
        if (worker) {
            worker->waitFor(5000);
        }
    }
}

LRESULT UpdaterMainWindow::onClose(UINT, WPARAM, LPARAM, BOOL&) {
    stopThreads();
    ::DestroyWindow(m_hWnd);
    return 0;
}

LRESULT UpdaterMainWindow::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_messageBox && ::IsWindow(m_messageBox)) {
        ::DestroyWindow(m_messageBox);
    }
    m_messageBox = nullptr;
    // Repeated from stopThreads because quitting and launching the map program destroy the window
    // without passing through onClose.
    if (m_core) {
        m_core->cancel();
    }
    if (m_progressDialog) {
        m_progressDialog->setCancel(true);
    }
    closeProgressDialog();
    // A cancelled worker still finishes what it must (a restore, a connection attempt): it may not
    // outlive the core it uses.
    for (auto* worker : {&m_checkThread, &m_updateThread}) {
        if (*worker) {
            (*worker)->waitFor(INFINITE);
            worker->reset();
        }
    }
    // While selfUpdate is still on the call stack the core must survive; onSelfUpdate releases it
    // after the call returns.
    if (!m_selfUpdating) {
        m_core.reset();
    }
    if (m_comInitialized) {
        CoUninitialize();
        m_comInitialized = false;
    }
    // Ends the message loop and with it the program, so it comes after the workers have finished.
    PostQuitMessage(0);
    return 0;
}
