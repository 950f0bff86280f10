// Sharing by e-mail and text message, calls and contacts.
#include "screens/share/Sharing.h"

#include <cwctype>

#include "core/App.h"
#include "platform/kernel.h"
#include "platform/messaging.h"
#include "platform/shell.h"
#include "screens/common/PopupTitle.h"
#include "screens/common/ScreenBox.h"
#include "screens/share/OperatorName.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr int kListTop = 50;
constexpr int kAccountListStyle = 16;
constexpr UINT kSipHideMessage = WM_USER + 100;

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
    if (status < 0) {
        return status;
    }
    for (const platform::MailStore& s : stores) {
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
    if (ended != 0 && index >= 0 && index < static_cast<int>(accounts.size())) {
        name = accounts[static_cast<size_t>(index)].name;
        return 1;
    }
    return 0;
}

int sendMms(const std::wstring& text) {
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
    return platform::requestVoiceCall(number) == 0 ? 1 : 0;
}

void saveContact(const std::wstring& name, const std::wstring& telephone, const std::wstring& address) {
    if (!platform::saveContactCard(name, telephone, address)) {
        screenMessageBox(loadString(117), loadString(1), 1);
    }
}

EmailAccountSelector::EmailAccountSelector() : BaseWindow(kEmailAccountTemplate) {}

EmailAccountSelector::~EmailAccountSelector() = default;

void EmailAccountSelector::onInitDialog() {
    m_menuBar = createMenuBar(m_hWnd, kEmailAccountMenuBar);
    setMenuBarItemText(m_hWnd, 40000, loadString(34));
    setMenuBarItemText(m_hWnd, 40001, loadString(4));
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLG);
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    rect.top = kListTop;
    m_listControl = std::make_unique<ListControl>();
    m_table = m_listControl->createWithOnePage(m_hWnd, rect, m_hWnd);
    if (m_table) {
        m_table->setStyle(kAccountListStyle);
        std::vector<EmailAccount> accounts;
        listEmailAccounts(accounts);
        for (const EmailAccount& a : accounts) {
            m_table->addTwoLineItem(a.name.c_str(), a.address.c_str());
        }
    }
    sipButtonHidden = 1;
    ::PostMessageW(m_hWnd, kSipHideMessage, 0, 0);
}

BOOL EmailAccountSelector::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                                LRESULT& lResult, DWORD dwMsgMapID) {
    lResult = 0;
    switch (uMsg) {
    case WM_INITDIALOG:
        onInitDialog();
        return TRUE;
    case kSipHideMessage:
        SHFullScreen(hWnd, SHFS_HIDESIPBUTTON);
        SHFullScreen(App::instance() ? App::instance()->mainFrameWindow() : nullptr, SHFS_HIDESIPBUTTON);
        SHFullScreen(::GetForegroundWindow(), SHFS_HIDESIPBUTTON);
        return TRUE;
    case WM_LBUTTONDOWN:
        // A tap on the title keeps the input panel's button away, whatever window came to the front.
        SHFullScreen(::GetForegroundWindow(), SHFS_HIDESIPBUTTON);
        return BaseWindow::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
    case WM_USER:
        // The list's tap: the row it reports is the account.
        if ((wParam == kListRowTapped || wParam == kListRowButtonTapped) && (int)lParam >= 0) {
            m_selectedIndex = (int)lParam;
            ::PostMessageW(hWnd, WM_COMMAND, 40000, (LPARAM)hWnd);
        }
        return TRUE;
    case WM_COMMAND:
        App::setOwnPopupShown(1);
        if (LOWORD(wParam) == IDCANCEL) {
            endModal(0);
        } else if (LOWORD(wParam) == 40000) {
            endModal(1);
        }
        return TRUE;
    case WM_SIZE:
        if (m_listControl && m_listControl->m_hWnd && ::IsWindowVisible(m_listControl->m_hWnd)) {
            RECT client;
            ::GetClientRect(hWnd, &client);
            ::SetWindowPos(m_listControl->m_hWnd, nullptr, 0, 0, client.right, client.bottom - kListTop,
                           SWP_NOMOVE | SWP_NOZORDER);
            m_listControl->Invalidate();
        }
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_ACTIVATE:
    case WM_SETTINGCHANGE:
        return TRUE;
    case WM_DESTROY:
        m_buffer.reset();
        if (m_listControl && m_listControl->m_hWnd) {
            m_listControl->DestroyWindow();
        }
        if (m_menuBar) {
            ::DestroyWindow(m_menuBar);
            m_menuBar = nullptr;
        }
        return TRUE;
    default:
        return BaseWindow::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
    }
}

void EmailAccountSelector::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!m_buffer) {
        m_buffer = std::make_unique<OffscreenBuffer>();
        m_buffer->create(m_hWnd, client.right, client.bottom);
        paintPopupTitle(m_buffer->dc(), client, loadString(136));
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, m_buffer->dc(), 0, 0, SRCCOPY);
}
