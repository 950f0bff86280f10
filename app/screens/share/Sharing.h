// Handing a place or the map picture to the handset's own programs: by e-mail ("tmail.exe", after an
// account was chosen), by text message (the carrier's composer, by the operator's name), a phone call,
// and a new contact. The screens confirm with the user before they call in here. UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screens/common/PopupListWindow.h"

struct ShareRequest {
    std::wstring service; // the chosen e-mail account's name
    std::wstring to;
    std::wstring subject;
    std::wstring body;
    std::wstring attach; // full handset path of the picture
};

struct EmailAccount {
    std::wstring name;
    std::wstring address;
};

constexpr WORD kEmailAccountTemplate = 133;
constexpr UINT kEmailAccountMenuBar = 474;

// One value of a handset command line between its quotes: double quotes are left out, and backslashes
// before the closing quote are doubled so that the quote still closes the value.
std::wstring quotedArgument(const std::wstring& value);
// The "tmail.exe" command line: -service "..." -to "..." -subject "..." -body "..." -attach "...".
std::wstring emailCommandLine(const ShareRequest& request);

// Starts the messaging program with the request; always 1 (whether it started is not known here).
int sendEmail(const ShareRequest& request);
// 1 and the account's name when one was chosen, else 0 (after telling the user why, where that applies).
int chooseEmailAccount(std::wstring& name);
// Appends the accounts in store order, without the handset's pseudo-stores; 0, or negative on failure.
long listEmailAccounts(std::vector<EmailAccount>& accounts);
// The text message through the carrier's composer; nothing starts on another or unknown operator.
// Always 1.
int sendMms(const std::wstring& text);
// 1 when the call request was accepted (handed on; that is not a placed call), else 0.
int makePhoneCall(const std::wstring& number);
// A new contact; the user hears of a failure.
void saveContact(const std::wstring& name, const std::wstring& telephone, const std::wstring& address);

// The account list: a tap ends the run with 1 and that row; "이전" with 1 and no row; IDCANCEL with 0.
class EmailAccountSelector : public PopupListWindow {
public:
    // Posted to itself once open: the input panel's button is hidden again, whatever came to the front.
    static constexpr UINT kSipHideMessage = WM_USER + 100;

    EmailAccountSelector();
    ~EmailAccountSelector() override;

    BEGIN_MSG_MAP(EmailAccountSelector)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(kSipHideMessage, onSipHide)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onLButtonDown)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onCtlColorStatic)
    CHAIN_MSG_MAP(PopupListWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override;

    int selectedIndex() const { return m_selectedIndex; }

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSipHide(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

    int m_selectedIndex = -1;
};
