// The updater's only top-level window: full screen over the handset, it runs the check and the update on
// worker threads, turns every outcome into a box or into starting the map program, and ends the program
// when it is destroyed.
#pragma once

#include <memory>
#include <string>

#include "platform/classlib.h"
#include "toolkit/FullScreenHelper.h"
#include "updater/app/ProgressDialog.h"
#include "updater/app/UpdaterMessageBox.h"
#include "updater/app/WorkerThread.h"
#include "updater/core/AutoUpdaterCore.h"

// Worker messages: WM_USER with the code in wParam.
enum {
    WM_UPDATER_CHECK_FAILED = 2024,
    WM_UPDATER_CHECK_DONE = 2025,
    WM_UPDATER_UPDATE_FAILED = 2026,
    WM_UPDATER_UPDATE_DONE = 2027,
    WM_UPDATER_QUIT = 2135,
    WM_UPDATER_NETWORK_REFUSED = 2136,
};

// Command ids of the boxes' buttons.
enum {
    ID_CONNECTION_FAILED = 1000,
    ID_SERVER_ERROR = 1001,
    ID_CHECK_FAILED = 1002,
    ID_UPDATE = 1003,
    ID_UPDATE_CANCEL = 1004,
    ID_RETRY = 1006,
    ID_RETRY_CANCEL = 1007,
    ID_CONNECT = 1008,
    ID_CONNECT_CANCEL = 1009,
    ID_DISK_SPACE = 1010,
    ID_CHECK_BOX = 1011,
    ID_QUIT = 1012,
    ID_RADIO_OFF = 1014,
};

class UpdaterMainWindow : public CWindowImpl<UpdaterMainWindow>, public WorkerJobs {
public:
    DECLARE_WND_CLASS_EX(L"KivoMapUpdater.MainWindow", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    explicit UpdaterMainWindow(std::wstring commandLine);
    ~UpdaterMainWindow() override;

    BEGIN_MSG_MAP(UpdaterMainWindow)
    MESSAGE_HANDLER(WM_CREATE, onCreate)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_CLOSE, onClose)
    MESSAGE_HANDLER(WM_ACTIVATE, onIgnore)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onIgnore)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_USER, onWorkerMessage)
    END_MSG_MAP()

    void runJob(Job job) override;

private:
    LRESULT onCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onIgnore(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onWorkerMessage(UINT, WPARAM, LPARAM, BOOL&);

    void checkThreadProc();
    void updateThreadProc();
    void startWorkflow();
    void startCheck(); // the core, the progress dialog object and the check thread
    void dispatchCheckResult(int checkResult);
    void askUpdate();
    void onUpdateRequired();
    void onSelfUpdate();
    void onFailedCheckForUpdate(int outcome);
    void onFailedUpdate(int outcome);
    void showNoNetworkNotice();
    void showConnectionQuestion(UINT connectId, UINT cancelId, bool withCheckBox);
    void startUpdate();
    void startUpdateThread();
    void closeProgressDialog();
    void startMapProgram();
    void stopThreads();
    void showBox(UINT messageId, int style, UINT firstId, UINT secondId = 0, UINT firstCaption = 0,
                 UINT titleId = 1);

    std::wstring m_commandLine;
    HWND m_messageBox = nullptr;
    std::unique_ptr<WorkerThread> m_checkThread;
    std::unique_ptr<WorkerThread> m_updateThread;
    std::unique_ptr<AutoUpdaterCore> m_core;
    std::unique_ptr<ProgressDialog> m_progressDialog;
    std::unique_ptr<FullScreenHelper> m_fullScreen;
    DWORD m_useNetwork = 0;
    bool m_painted = false;
    bool m_comInitialized = false;
    bool m_selfUpdating = false;
};

// The program's start before its message loop: 0 to run the loop (the main window exists), 1 to end.
int PreMessageLoop(UpdaterMainWindow& window, const std::wstring& commandLine);
