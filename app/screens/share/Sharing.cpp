// Sharing by e-mail and text message, calls and contacts.
#include "screens/share/Sharing.h"

#include <cwctype>

#include "core/App.h"
#include "platform/kernel.h"
#include "platform/messaging.h"
#include "platform/shell.h"
#include "screens/common/ScreenBox.h"
#include "screens/share/OperatorName.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr int kAccountListStyle = 16;

// Walks both strings together and matches only when both end at the same place. Against "SMS",
// "sms" matches, while "SMS2" stops at index 3 with a character left over and does not.
bool equalsNoCase(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) {
            return false;
        }
    }
    return i == a.size() && !b[i];
}

} // namespace

std::wstring quotedArgument(const std::wstring& value) {
    std::wstring out = L"\"";
    for (wchar_t c : value) {
        if (c != L'"') {
            out += c;
        }
    }
    size_t trailing = 0;
    while (trailing < out.size() - 1 && out[out.size() - 1 - trailing] == L'\\') {
        ++trailing;
    }
    out.append(trailing, L'\\');
    return out + L"\"";
}

std::wstring emailCommandLine(const ShareRequest& r) {
    return L"-service " + quotedArgument(r.service) + L" -to " + quotedArgument(r.to) + L" -subject " +
           quotedArgument(r.subject) + L" -body " + quotedArgument(r.body) + L" -attach " +
           quotedArgument(r.attach);
}

int sendEmail(const ShareRequest& request) {
    shellOpen(L"tmail.exe", emailCommandLine(request).c_str());
    return 1;
}

long listEmailAccounts(std::vector<EmailAccount>& accounts) {
    std::vector<platform::MailStore> stores;
    HRESULT status = platform::mailStores(stores);
    // A failure returns before anything is appended, so the caller's vector stays as it came.
    if (status < 0) {
        return status;
    }
    for (const platform::MailStore& s : stores) {
        // chooseEmailAccount and the selector's list both rely on this filter and order, which is
        // what lets a row number stand for an account.
        if (!equalsNoCase(s.name, L"ActiveSync") && !equalsNoCase(s.name, L"SMS")) {
            accounts.push_back({s.name, s.address});
        }
    }
    return 0;
}

int chooseEmailAccount(std::wstring& name) {
    std::vector<EmailAccount> accounts;
    if (listEmailAccounts(accounts) < 0) {
        screenMessageBox(loadString(133), loadString(134), 1);
        return 0;
    }
    if (accounts.empty()) {
        // Only the answer 0 starts the mail program. The result is 0 either way, so the caller has
        // to ask again once an account exists.
        if (screenMessageBox(loadString(135), loadString(134), 2) == 0) {
            shellOpen(L"tmail.exe", L"");
        }
        return 0;
    }
    if (accounts.size() == 1) {
        name = accounts[0].name;
        return 1;
    }
    EmailAccountSelector selector;
    const int ended = selector.doModal(::GetActiveWindow());
    const int index = selector.selectedIndex();
    // The selector hands back a row number, not a name, and it has read the accounts anew, so the
    // number is checked against this list. Its first soft key also ends the run with 1 but leaves
    // the index at -1.
    if (ended != 0 && index >= 0 && index < static_cast<int>(accounts.size())) {
        name = accounts[static_cast<size_t>(index)].name;
        return 1;
    }
    return 0;
}

int sendMms(const std::wstring& text) {
    // Zero-filled because getOperatorName writes the buffer only on success. After a refused open
    // or a failed query the name stays empty, matches neither carrier, and nothing starts. The
    // lookup blocks the calling thread for up to kOperatorWaitMs, 15 seconds.
    wchar_t operatorName[64] = {};
    openRil();
    getOperatorName(operatorName);
    closeRil();
    const std::wstring name = operatorName;
    if (name == L"SKTelecom") {
        shellOpen(L"MMSC.exe", (L"\"5\" " + quotedArgument(text)).c_str());
    } else if (name == L"KT") {
        shellOpen(L"KTFMMS.exe", (L" -type edit -sentence " + quotedArgument(text)).c_str());
    }
    return 1;
}

int makePhoneCall(const std::wstring& number) {
    // requestVoiceCall reports acceptance as 0, which is turned into this function's 1.
    return platform::requestVoiceCall(number) == 0 ? 1 : 0;
}

void saveContact(const std::wstring& name, const std::wstring& telephone, const std::wstring& address) {
    if (!platform::saveContactCard(name, telephone, address)) {
        screenMessageBox(loadString(117), loadString(1), 1);
    }
}

EmailAccountSelector::EmailAccountSelector() : PopupListWindow(kEmailAccountTemplate) {}

EmailAccountSelector::~EmailAccountSelector() = default;

LRESULT EmailAccountSelector::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    setSoftKeys(createMenuBar(m_hWnd, kEmailAccountMenuBar), 40000, loadString(34), 40001, loadString(4));
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLG);
    if (createList(kAccountListStyle)) {
        std::vector<EmailAccount> accounts;
        listEmailAccounts(accounts);
        for (const EmailAccount& a : accounts) {
            m_table->rows().addTwoLineItem(a.name.c_str(), a.address.c_str());
        }
    }
    App::setSipButtonHidden(1);
    ::PostMessageW(m_hWnd, kSipHideMessage, 0, 0);
    return 0;
}

LRESULT EmailAccountSelector::onSipHide(UINT, WPARAM, LPARAM, BOOL&) {
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    SHFullScreen(App::instance() ? App::instance()->mainFrameWindow() : nullptr, SHFS_HIDESIPBUTTON);
    SHFullScreen(::GetForegroundWindow(), SHFS_HIDESIPBUTTON);
    return 0;
}

LRESULT EmailAccountSelector::onLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    // A tap on the title keeps the input panel's button away, whatever window came to the front.
    SHFullScreen(::GetForegroundWindow(), SHFS_HIDESIPBUTTON);
    // Lets the message map go on to PopupListWindow, so the base still sees the tap.
    handled = FALSE;
    return 0;
}

LRESULT EmailAccountSelector::onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The list's tap: the row it reports is the account.
    if ((wParam == kListRowTapped || wParam == kListRowButtonTapped) && (int)lParam >= 0) {
        // Stored before the command is posted, so selectedIndex() already holds the row when
        // onCommand ends the run. A negative row never gets here and leaves the index as it was.
        m_selectedIndex = (int)lParam;
        ::PostMessageW(m_hWnd, WM_COMMAND, 40000, (LPARAM)m_hWnd);
    }
    return 0;
}

LRESULT EmailAccountSelector::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    App::setOwnPopupShown(1);
    // chooseEmailAccount tests the value given to endModal: 0 drops the choice whatever the index,
    // 1 leaves the decision to its index check.
    if (LOWORD(wParam) == IDCANCEL) {
        endModal(0);
    } else if (LOWORD(wParam) == 40000) {
        endModal(1);
    }
    return 0;
}

void EmailAccountSelector::onPaint(HDC dc) {
    paintKeptTitle(dc, loadString(136));
}
