// The class library: message maps with chaining, the object's life around its window, dialog
// implementations from template resources, and CString.
#include <vector>

#include "platform/classlib.h"
#include "ui_harness.h"

namespace {

class ClassLib : public testui::UiTest {};

// A base map that handles WM_USER + 1 and a derived one that handles WM_USER + 2 and chains.
class BaseWnd : public CWindowImpl<BaseWnd> {
public:
    BEGIN_MSG_MAP(BaseWnd)
    MESSAGE_HANDLER(WM_USER + 1, onBase)
    COMMAND_ID_HANDLER(40003, onLeft)
    END_MSG_MAP()
    LRESULT onBase(UINT, WPARAM, LPARAM, BOOL&) { return 11; }
    LRESULT onLeft(WORD, WORD, HWND, BOOL&) {
        ++leftCommands;
        return 0;
    }
    int leftCommands = 0;
};

class DerivedWnd : public CWindowImpl<DerivedWnd> {
public:
    DECLARE_WND_CLASS(L"KivoTestDerived")
    BEGIN_MSG_MAP(DerivedWnd)
    MESSAGE_HANDLER(WM_NCCREATE, onNcCreate)
    MESSAGE_HANDLER(WM_USER + 2, onDerived)
    MESSAGE_HANDLER(WM_USER + 3, onDeclined)
    CHAIN_MSG_MAP_MEMBER(base)
    END_MSG_MAP()
    LRESULT onNcCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
        boundAtFirstMessage = m_hWnd != nullptr && GetCurrentMessage() && GetCurrentMessage()->hwnd == m_hWnd;
        handled = FALSE; // the default procedure still runs
        return 0;
    }
    LRESULT onDerived(UINT, WPARAM, LPARAM, BOOL&) { return 22; }
    LRESULT onDeclined(UINT, WPARAM, LPARAM, BOOL& handled) {
        handled = FALSE;
        return 99;
    }
    void OnFinalMessage(HWND hwnd) override {
        finalHandle = hwnd;
        ++finals;
    }
    BaseWnd base;
    bool boundAtFirstMessage = false;
    HWND finalHandle = nullptr;
    int finals = 0;
};

TEST_F(ClassLib, MessageMapsChainToTheBaseThenToTheDefaultProcedure) {
    DerivedWnd w;
    HWND h = w.Create(nullptr, RECT{0, 0, 100, 50}, L"title", WS_POPUP | WS_VISIBLE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(w.m_hWnd, h);
    EXPECT_TRUE(w.boundAtFirstMessage);
    EXPECT_EQ(SendMessageW(h, WM_USER + 2, 0, 0), 22);
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 11);
    SendMessageW(h, WM_COMMAND, 40003, 0);
    EXPECT_EQ(w.base.leftCommands, 1);
    EXPECT_EQ(SendMessageW(h, WM_USER + 3, 0, 0), 0); // declined: DefWindowProc answers
    wchar_t text[16] = {};
    EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 16, (LPARAM)text), 5); // nobody maps it: the default does
    EXPECT_STREQ(text, L"title");
    CStringW t;
    w.GetWindowTextW(t);
    EXPECT_EQ(t, L"title");
    DestroyWindow(h);
    EXPECT_EQ(w.finals, 1);
    EXPECT_EQ(w.finalHandle, h);
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(SendMessageW(h, WM_USER + 2, 0, 0), 0);
    EXPECT_EQ(w.finals, 1);
}

// A window whose own procedure destroys it on WM_CLOSE, taken over by an object that deletes itself.
int gFinals = 0;
bool gFinalInsideClose = false;
LRESULT CALLBACK closingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        DestroyWindow(hwnd);
        gFinalInsideClose = gFinals > 0;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class SelfDeleting : public CWindowImpl<SelfDeleting> {
public:
    BEGIN_MSG_MAP(SelfDeleting)
    END_MSG_MAP()
    void OnFinalMessage(HWND) override {
        ++gFinals;
        delete this;
    }
};

TEST_F(ClassLib, DestroyedByTheDefaultProcedureTheFinalMessageWaitsForIt) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = closingProc;
    wc.lpszClassName = L"KivoTestClosing";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, L"KivoTestClosing", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(h, nullptr);
    auto* w = new SelfDeleting;
    ASSERT_TRUE(w->SubclassWindow(h));
    gFinals = 0;
    SendMessageW(h, WM_CLOSE, 0, 0); // the map leaves it to the window's own procedure
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(gFinals, 1);
    EXPECT_FALSE(gFinalInsideClose);
}

// A dialog implementation from template resource 365; it may delete itself in OnFinalMessage.
class NoticeDialog : public CDialogImpl<NoticeDialog> {
public:
    enum { IDD = 365 };
    BEGIN_MSG_MAP(NoticeDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_USER + 7, onQuery)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onCtlColor)
    COMMAND_ID_HANDLER(IDCANCEL, onCancel)
    COMMAND_ID_HANDLER(IDOK, onOk)
    END_MSG_MAP()
    LRESULT onInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
        staticAtInit = GetDlgItem(100) != nullptr;
        initParam = lParam;
        if (okAtInit) {
            PostMessageW(WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    }
    LRESULT onQuery(UINT, WPARAM, LPARAM, BOOL&) { return 5150; }
    LRESULT onCtlColor(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onCancel(WORD, WORD, HWND, BOOL&) {
        ::DestroyWindow(m_hWnd);
        finalBeforeHandlerReturned = finals > 0;
        return 0;
    }
    LRESULT onOk(WORD, WORD, HWND, BOOL&) {
        EndDialog(7);
        return 0;
    }
    void OnFinalMessage(HWND) override {
        ++finals;
        if (deleteOnFinal) {
            ++*deletions;
            delete this;
        }
    }
    bool staticAtInit = false;
    LPARAM initParam = 0;
    int finals = 0;
    bool finalBeforeHandlerReturned = false;
    bool deleteOnFinal = false;
    bool okAtInit = false;
    int* deletions = nullptr;
};

struct TemplateResource {
    TemplateResource() {
        platform::DialogTemplate t(WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_CENTER, 0, 0, 0, 260, 143);
        t.font(8, L"MS Shell Dlg");
        t.item(DLGITEM_STATIC, L"", 100, WS_VISIBLE, 5, 5, 100, 20);
        bytes = t.bytes();
        item = platform::ResourceItem{nullptr, 5, nullptr, 365, bytes.data(), bytes.size()};
        table = platform::ResourceTable{L"classlib-test", &item, 1, nullptr, 0};
        platform::registerResourceTable(&table);
        setClassLibResourceInstance(platform::resourceModule(L"classlib-test"));
    }
    ~TemplateResource() {
        setClassLibResourceInstance(nullptr);
        platform::unregisterResourceTable(&table);
    }
    std::vector<uint8_t> bytes;
    platform::ResourceItem item{};
    platform::ResourceTable table{};
};

TEST_F(ClassLib, DialogsFromTemplatesReportThroughDwlMsgResultAndEndAfterTheirLastMessage) {
    TemplateResource res;
    int deletions = 0;
    auto* dlg = new NoticeDialog;
    dlg->deleteOnFinal = true;
    dlg->deletions = &deletions;
    HWND h = dlg->Create(nullptr, 31);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(dlg->staticAtInit);
    EXPECT_EQ(dlg->initParam, 31);
    EXPECT_EQ(SendMessageW(h, WM_USER + 7, 0, 0), 5150);
    // Destroyed inside its own handler: the final message waits until the handler has returned.
    SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(deletions, 1);

    // Run modally, it ends itself with IDOK posted from its WM_INITDIALOG.
    NoticeDialog modal;
    modal.okAtInit = true;
    EXPECT_EQ(modal.DoModal(nullptr, 3), 7);
    EXPECT_EQ(modal.initParam, 3);
    EXPECT_EQ(modal.finals, 1);
    EXPECT_EQ(modal.m_hWnd, nullptr);
}

TEST_F(ClassLib, DestroyedInsideAHandlerTheFinalMessageComesAfterIt) {
    TemplateResource res;
    NoticeDialog dlg;
    HWND h = dlg.Create(nullptr);
    ASSERT_NE(h, nullptr);
    SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dlg.finalBeforeHandlerReturned);
    EXPECT_EQ(dlg.finals, 1);
}

TEST(CString, FormatsWithTheHandsetRulesAndEditsInPlace) {
    CString s;
    s.Format(L"%s %d개 (%.1f km)", L"검색결과", 12, 3.25);
    EXPECT_EQ(s, L"검색결과 12개 (3.2 km)");
    s.AppendFormat(L" %S", "narrow");
    EXPECT_EQ(s, L"검색결과 12개 (3.2 km) narrow");
    EXPECT_EQ(s.GetLength(), int(wcslen(L"검색결과 12개 (3.2 km) narrow")));

    CString b;
    wchar_t* p = b.GetBuffer(10);
    wcscpy(p, L"abc");
    b.ReleaseBuffer();
    EXPECT_EQ(b.GetLength(), 3);
    p = b.GetBuffer(8);
    p[5] = L'x';
    b.ReleaseBuffer(6);
    EXPECT_EQ(b.GetLength(), 6);
    EXPECT_EQ(b.Left(3), L"abc");

    CString c = CString(L"서울 ") + L"중구" + L' ' + CString(L"세종대로");
    EXPECT_EQ(c, L"서울 중구 세종대로");
    EXPECT_EQ(c.Find(L"중구"), 3);
    EXPECT_EQ(c.Mid(3, 2), L"중구");
    EXPECT_EQ(c.Mid(100), L"");
    EXPECT_EQ(c.ReverseFind(L' '), 5);
    EXPECT_EQ(c.Replace(L" ", L"_"), 2);
    EXPECT_EQ(c, L"서울_중구_세종대로");
    CString t(L"  pad \t");
    EXPECT_EQ(t.Trim(), L"pad");
    EXPECT_EQ(CString(L"Kivo").CompareNoCase(L"KIVO"), 0);
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    const wchar_t* raw = c;
    EXPECT_EQ(wcslen(raw), size_t(c.GetLength()));
}

} // namespace
