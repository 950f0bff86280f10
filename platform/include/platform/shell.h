// The handset's shell: the task bar at the top ("HHTaskBar"), the input-panel button ("MS_SIPBUTTON"),
// the menu bars with two soft keys at the bottom, the input panel, full screen, dialog sizing, starting
// programs and documents, file operations, system information and the display orientation.
//
// The shell bars are windows of the layer in each program, drawn by it: platform::startShell() makes
// the task bar (0,0)-(W,52) and the input-panel button; a menu bar is a window owned by its parent's
// top-level window along the bottom 52 pixels. The work area lies between them: (0,52)-(W,H-52).
//
// Rules callers rely on (as on the handset):
// - A tap on an enabled soft key sends WM_COMMAND (its command id) to the menu bar's parent; a disabled
//   key does nothing. The hardware soft keys (VK_TSOFT1 and VK_TSOFT2, F1 and F2 on the display) act on
//   the first and last key of the foreground window's menu bar when released, unless SHCMBM_OVERRIDEKEY
//   gave them to the window (SHMBOF_NODEFAULT): then the window gets them as keys. A foreground window
//   without a bar uses its owner's, unless that owner is disabled (a modal box or dialog over it): then
//   the keys are the foreground window's own, as keys.
// - SHFullScreen shows and hides the task bar and the input-panel button; FindWindowW sees the result.
// - A change of the input panel's state is broadcast to the top-level windows as WM_SETTINGCHANGE with
//   wParam SPI_SETSIPINFO.
// - ShellExecuteExW starts programs through the program map (platform::mapProgram) or a handset path
//   to an executable file, with an argument vector split by the handset's quoting rule, never through a
//   command shell; unknown programs fail (FALSE, ERROR_FILE_NOT_FOUND).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

// ---- full screen --------------------------------------------------------------------------------------
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020
BOOL SHFullScreen(HWND hwnd, DWORD state);

// ---- dialogs ------------------------------------------------------------------------------------------
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002           // the work area
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004 // between the task bar and the menu bar
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010 // from below the task bar to the bottom of the screen
typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;
BOOL SHInitDialog(PSHINITDLGINFO info);
#define SHDB_SHOW 0x0001
#define SHDB_HIDE 0x0002
BOOL SHDoneButton(HWND hwnd, DWORD state);

// ---- menu bars and soft keys --------------------------------------------------------------------------
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010
typedef struct tagSHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId; // an RCDATA menu-bar template of hInstRes
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB; // out: the menu bar
    COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;
// The RCDATA template: WORD menu id, WORD button count, then per button six WORDs: image (I_IMAGENONE),
// command id, state (TBSTATE_*), style (TBSTYLE_*), string id (the text), menu index (NOMENU).
#define I_IMAGENONE ((WORD)-2)
#define NOMENU 0xFFFF
BOOL SHCreateMenuBar(PSHMENUBARINFO info);
HWND SHFindMenuBar(HWND hwnd); // the menu bar whose parent is hwnd, or null

#define SHCMBM_OVERRIDEKEY 0x0593 // wParam VK_TSOFT1 / VK_TSOFT2, lParam MAKELPARAM(mask, flags)
#define SHMBOF_NODEFAULT 0x00000001
#define SHMBOF_NOTIFY 0x00000002

// Toolbar button information, as the menu bar answers it.
#define TB_GETBUTTONINFOW 0x043F
#define TB_SETBUTTONINFOW 0x0440
#define TB_GETBUTTONINFO TB_GETBUTTONINFOW
#define TB_SETBUTTONINFO TB_SETBUTTONINFOW
#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_LPARAM 0x00000010
#define TBIF_COMMAND 0x00000020
#define TBIF_SIZE 0x00000040
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_AUTOSIZE 0x0010
typedef struct tagTBBUTTONINFOW {
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    LPWSTR pszText;
    int cchText;
} TBBUTTONINFOW, *LPTBBUTTONINFOW;
typedef TBBUTTONINFOW TBBUTTONINFO;

// ---- the input panel ----------------------------------------------------------------------------------
#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225
#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
#define SIPF_DOCKED 0x00000002
#define SIPF_LOCKED 0x00000004
typedef struct tagSIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop; // the work area less the panel when it is up
    RECT rcSipRect;        // where the panel stands when it is up
    DWORD dwImDataSize;
    void* pvImData;
} SIPINFO, *PSIPINFO;
BOOL SipGetInfo(SIPINFO* info);
BOOL SipSetInfo(SIPINFO* info);
BOOL SipShowIM(DWORD flags); // SIPF_ON raises the panel, SIPF_OFF lowers it
BOOL SHSipInfo(UINT action, UINT param, LPVOID info, UINT winIni);
typedef enum { SIP_UP = 0, SIP_DOWN, SIP_FORCEDOWN, SIP_UNCHANGED, SIP_INPUTDIALOG } SIPSTATE;
BOOL SHSipPreference(HWND hwnd, SIPSTATE state);

#define SHA_INPUTDIALOG 0x00000001
typedef struct tagSHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
} SHACTIVATEINFO, *PSHACTIVATEINFO;
// Bookkeeping of the panel per window: a setting change while the window is active records whether the
// panel is up, and activation raises it again when it was. No window is resized.
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

// ---- starting programs and documents ------------------------------------------------------------------
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31
typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb; // null or "open"
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp; // out: above 32 when started, else an SE_ERR_ code
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess; // out, with SEE_MASK_NOCLOSEPROCESS: signalled when the program ends (null from a hook)
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;
typedef SHELLEXECUTEINFOW SHELLEXECUTEINFO;
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);
#define ShellExecuteEx ShellExecuteExW

// ---- file operations ----------------------------------------------------------------------------------
#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004
#define FOF_SILENT 0x0004
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_NOERRORUI 0x0400
typedef WORD FILEOP_FLAGS;
typedef struct _SHFILEOPSTRUCTW {
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom; // paths, each ended by a terminator, the list by a second one
    LPCWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;
typedef SHFILEOPSTRUCTW SHFILEOPSTRUCT;
// FO_DELETE removes files and whole folder trees (symbolic links themselves, never what they point
// to); 0 when every path was deleted, else an error code (ERROR_FILE_NOT_FOUND for a missing path).
// The handset root itself is refused. The other operations are not offered (ERROR_NOT_SUPPORTED).
int SHFileOperationW(LPSHFILEOPSTRUCTW operation);
#define SHFileOperation SHFileOperationW

// ---- system information -------------------------------------------------------------------------------
#define SPI_GETWORKAREA 48
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258
// SPI_GETPLATFORMTYPE and SPI_GETOEMINFO copy a text into info, whose size param gives in bytes.
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID info, UINT winIni);
#define SystemParametersInfo SystemParametersInfoW

#define VER_PLATFORM_WIN32_CE 3
typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW;
BOOL GetVersionExW(LPOSVERSIONINFOW info);
#define GetVersionEx GetVersionExW

// ---- display orientation ------------------------------------------------------------------------------
#define DM_DISPLAYORIENTATION 0x00800000L
#define DM_DISPLAYQUERYORIENTATION 0x01000000L
#define DMDO_0 0
#define DMDO_90 1
#define DMDO_180 2
#define DMDO_270 4
#define CDS_TEST 0x00000002
#define CDS_RESET 0x40000000
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_BADPARAM (-5)
// The fields the handset's orientation change reads; dmSize is sizeof(DEVMODEW).
typedef struct _devicemodeW {
    DWORD dmSize;
    DWORD dmFields;
    DWORD dmDisplayOrientation;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
} DEVMODEW, *LPDEVMODEW;
typedef DEVMODEW DEVMODE;
// Turning by 90 or 270 degrees swaps the screen's width and height (GetSystemMetrics follows), lays
// the shell bars out again and sends WM_SETTINGCHANGE to the top-level windows.
LONG ChangeDisplaySettingsExW(LPCWSTR device, LPDEVMODEW mode, HWND hwnd, DWORD flags, LPVOID param);
#define ChangeDisplaySettingsEx ChangeDisplaySettingsExW

// ---- the layer's own services -------------------------------------------------------------------------
namespace platform {

// Makes the shell's windows for this program (again after resetWindowSystem); safe to call twice.
void startShell();
RECT workArea();
// The menu bar's soft-key override (SHCMBM_OVERRIDEKEY) for VK_TSOFT1 / VK_TSOFT2: its flags, 0 when none.
DWORD menuBarKeyOverride(HWND menuBar, UINT key);

// The program map: a program name (as the Parts call it, "Kivo Maps Updater.exe") or a handset path
// that stands for a host program.
void mapProgram(const std::wstring& name, const std::string& nativeExecutable);
void clearProgramMap();
// Whether a start of this program would find a host program (mapped, or an executable handset file).
bool programAvailable(const std::wstring& file);
// Tests: every start goes to the hook instead (program as asked, parameters as given); its answer is
// whether the program was started. A null hook starts programs again.
using LaunchHook = std::function<bool(const std::wstring& file, const std::wstring& parameters)>;
void setLaunchHook(LaunchHook hook);
// The handset's command-line rule: blanks separate, double quotes group, 2n backslashes before a quote
// give n and the quote acts, 2n + 1 give n and a literal quote.
std::vector<std::wstring> splitCommandLine(const std::wstring& line);

} // namespace platform
