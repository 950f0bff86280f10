// Dialogs from templates: creation order, results, dialog keys, modal runs and the STATIC control.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/resources.h"
#include "ui_harness.h"

namespace {

class Dialogs : public testui::UiTest {};

// What recordingProc noted during one test: the messages in order of arrival, the state of control
// 100 at WM_INITDIALOG, and the ids of the WM_COMMAND messages.
struct Seen {
    std::vector<UINT> messages;
    bool staticExisted = false;
    std::wstring staticText;
    std::vector<WORD> commands;
};
// A dialog procedure has no argument for test data, so the record is reached through this pointer.
// It points at a local of the running test and is set back to null before that local goes away.
// While it is null, recordingProc leaves messages unhandled.
Seen* gSeen = nullptr;
HBRUSH gStaticBrush = nullptr;

// TRUE means the message was handled and FALSE leaves it to the default dialog handling. Each
// message is recorded before the switch, so unhandled ones are counted too.
INT_PTR CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!gSeen) {
        return FALSE;
    }
    gSeen->messages.push_back(message);
    switch (message) {
    case WM_INITDIALOG: {
        // The lookup happens inside WM_INITDIALOG on purpose: it finds control 100 only if the
        // template's items were created before this message was sent.
        HWND s = GetDlgItem(hwnd, 100);
        gSeen->staticExisted = s != nullptr;
        wchar_t buf[64] = {};
        GetDlgItemTextW(hwnd, 100, buf, 64);
        gSeen->staticText = buf;
        // 77 is the creation parameter the tests pass, so this shows that it arrives unchanged as
        // lParam.
        EXPECT_EQ(lParam, 77);
        return TRUE;
    }
    case WM_USER + 5:
        // A dialog procedure's own return value says only whether it handled the message. The
        // answer for the sender is stored in DWL_MSGRESULT, so SendMessageW gives 1234 and not
        // TRUE.
        SetWindowLongPtrW(hwnd, DWL_MSGRESULT, 1234);
        return TRUE;
    case WM_CTLCOLORSTATIC:
        // Without a brush the message counts as unhandled and the STATIC gets its default colours.
        // Only the test that sets gStaticBrush sees the custom ones.
        if (!gStaticBrush) {
            return FALSE;
        }
        SetBkMode((HDC)wParam, TRANSPARENT);
        SetTextColor((HDC)wParam, RGB(255, 255, 255));
        return (INT_PTR)gStaticBrush; // answered directly
    case WM_COMMAND:
        gSeen->commands.push_back(LOWORD(wParam));
        // Command 900 is the test's way to end a modal run, with 42 as the result that
        // DialogBoxIndirectParamW should return. Other commands are recorded and the dialog stays.
        if (LOWORD(wParam) == 900) {
            EndDialog(hwnd, 42);
        }
        return TRUE;
    }
    return FALSE;
}

// The dialog most tests here use: a visible popup with a font and one centred STATIC with id 100,
// the id recordingProc looks up. extra adds style bits, such as DS_CENTER.
platform::DialogTemplate messageBoxTemplate(DWORD extra = 0) {
    platform::DialogTemplate t(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFOREGROUND |
                                   extra,
                               0, 10, 20, 260, 143);
    t.font(8, L"MS Shell Dlg");
    t.item(DLGITEM_STATIC, L"안내 문구", 100, WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 10, 10, 200, 40);
    return t;
}

TEST_F(Dialogs, TheProcedureSeesInitDialogAfterItsStaticExists) {
    Seen seen;
    gSeen = &seen;
    auto t = messageBoxTemplate();
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingProc, 77);
    ASSERT_NE(dlg, nullptr);
    wchar_t cls[32] = {};
    GetClassNameW(dlg, cls, 32);
    // "#32770" is the system's class name for dialogs, which is also how later tests look for one
    // that was left behind.
    EXPECT_STREQ(cls, L"#32770");
    EXPECT_TRUE(seen.staticExisted);
    EXPECT_EQ(seen.staticText, L"안내 문구");
    // WM_SETFONT (DS_SETFONT) comes first, WM_INITDIALOG once; neither WM_CREATE nor WM_NCCREATE.
    ASSERT_GE(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages[0], UINT(WM_SETFONT));
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), UINT(WM_INITDIALOG)), 1);
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), UINT(WM_CREATE)), 0);
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_EQ(GetForegroundWindow(), dlg);
    EXPECT_EQ((HFONT)SendMessageW(GetDlgItem(dlg, 100), WM_GETFONT, 0, 0),
              (HFONT)SendMessageW(dlg, WM_GETFONT, 0, 0));
    // Dialog units follow the font: 260 units are wider than 260 pixels at this density.
    RECT r;
    GetWindowRect(dlg, &r);
    // Mapping the template's own size through MapDialogRect must give the window's real width. The
    // dialog has no caption or border style, so no frame is added to it.
    RECT units{0, 0, 260, 143};
    MapDialogRect(dlg, &units);
    EXPECT_EQ(r.right - r.left, units.right);
    EXPECT_GT(units.right, 260);
    DestroyWindow(dlg);
    gSeen = nullptr;
}

TEST_F(Dialogs, ResultsGoThroughDwlMsgResultExceptTheDirectOnes) {
    Seen seen;
    gSeen = &seen;
    gStaticBrush = CreateSolidBrush(RGB(0, 0, 128));
    auto t = messageBoxTemplate();
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingProc, 77);
    ASSERT_NE(dlg, nullptr);
    // WM_USER + 5 travels the DWL_MSGRESULT route, while WM_CTLCOLORSTATIC below must give back
    // the brush from the procedure's return value itself.
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 5, 0, 0), 1234);
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 6, 0, 0), 0); // unhandled: the default handling answers
    HDC dc = GetDC(dlg);
    EXPECT_EQ((HBRUSH)SendMessageW(dlg, WM_CTLCOLORSTATIC, (WPARAM)dc, 0), gStaticBrush);
    ReleaseDC(dlg, dc);
    // The STATIC paints with the brush its parent gave and its text inside it.
    testui::pump();
    HWND s = GetDlgItem(dlg, 100);
    RECT sr;
    GetWindowRect(s, &sr);
    auto img = testui::screen();
    // One pixel in from the corner lies clear of the centred text, so it shows the bare
    // background. RGB(0, 0, 128) is pure blue, which reads 0x000080 in the image's red-green-blue
    // order.
    EXPECT_EQ(img.at(sr.left + 1, sr.top + 1), 0x000080u);
    bool text = false;
    for (int y = sr.top; y < sr.bottom; ++y) {
        for (int x = sr.left; x < sr.right; ++x) {
            // One pixel in the text colour is enough: the background is dark blue, so full white
            // inside the rectangle can only come from the text.
            text |= img.at(x, y) == 0xFFFFFFu;
        }
    }
    EXPECT_TRUE(text);
    // Close becomes Cancel; the dialog stays until its procedure ends it.
    SendMessageW(dlg, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(dlg));
    // The procedure records the Cancel command but ends the dialog only for 900, which is why the
    // window still exists after WM_CLOSE.
    ASSERT_FALSE(seen.commands.empty());
    EXPECT_EQ(seen.commands.back(), WORD(IDCANCEL));
    DestroyWindow(dlg);
    DeleteObject(gStaticBrush);
    gStaticBrush = nullptr;
    gSeen = nullptr;
}

TEST_F(Dialogs, EnterAndEscapeBecomeOkAndCancelOnlyForDialogs) {
    Seen seen;
    gSeen = &seen;
    auto t = messageBoxTemplate();
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingProc, 77);
    ASSERT_NE(dlg, nullptr);
    // The messages are built by hand and passed straight in, with no queue involved. This one is
    // addressed to the STATIC, showing that a key aimed at a child counts as the dialog's.
    MSG enter{GetDlgItem(dlg, 100), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    MSG escape{dlg, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    MSG enterChar{dlg, WM_CHAR, L'\r', 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageW(dlg, &enter));
    EXPECT_TRUE(IsDialogMessageW(dlg, &escape));
    EXPECT_TRUE(IsDialogMessageW(dlg, &enterChar)); // swallowed
    // Two commands from three messages: the return character was consumed without a second OK.
    EXPECT_EQ(seen.commands, (std::vector<WORD>{IDOK, IDCANCEL}));

    testui::MessageSpy spy;
    HWND plain = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    MSG plainEnter{plain, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // Here the window passed as the dialog is an ordinary one, so Enter is not translated and the
    // caller is left to dispatch the message.
    EXPECT_FALSE(IsDialogMessageW(plain, &plainEnter));
    EXPECT_FALSE(IsDialogMessageW(dlg, &plainEnter)); // not the dialog's window
    EXPECT_FALSE(spy.saw(plain, WM_COMMAND));
    EXPECT_EQ(seen.commands.size(), 2u);
    DestroyWindow(dlg);
    gSeen = nullptr;
}

TEST_F(Dialogs, AModalRunEndsWithEndDialogsResult) {
    Seen seen;
    gSeen = &seen;
    testui::MessageSpy spy;
    HWND owner = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    auto t = messageBoxTemplate();
    // Queued before the run: the modal loop delivers it, and the owner is disabled meanwhile.
    bool ownerDisabled = false;
    PostMessageW(owner, WM_USER + 1, 0, 0);
    spy.setHandler(owner, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) {
            ownerDisabled = !IsWindowEnabled(owner);
            // DialogBoxIndirectParamW does not return until the dialog ends, so the handler has to
            // find the window by its class name.
            HWND dlg = FindWindowW(L"#32770", nullptr);
            // Posted and not sent, so the command goes through the modal loop like real input. It
            // reaches recordingProc, which ends the run with 42.
            PostMessageW(dlg, WM_COMMAND, 900, 0);
        }
        return std::nullopt;
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), owner, recordingProc, 77), 42);
    EXPECT_TRUE(ownerDisabled);
    // The owner must be usable again once the call returns, or it would stay dead to input after
    // the dialog is gone.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindowW(L"#32770", nullptr), nullptr);
    gSeen = nullptr;
}

TEST_F(Dialogs, AControlThatCannotBeMadeFailsTheDialog) {
    platform::DialogTemplate t(WS_POPUP, 0, 0, 0, 100, 100);
    t.item(L"NoSuchClass", L"", 5, WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingProc, 0), nullptr);
    // The dialog window may already exist when its control fails, so it must be destroyed again
    // and not just reported as null.
    EXPECT_EQ(FindWindowW(L"#32770", nullptr), nullptr);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, nullptr, nullptr, recordingProc, 0), nullptr);
}

} // namespace

namespace {

// Every prefix of a good template, as a resource of its own, is refused without reading past its end.
TEST_F(Dialogs, TemplatesCutShortAreRefusedWithinTheirResource) {
    std::vector<uint8_t> good = messageBoxTemplate(DS_CENTER).bytes();
    std::vector<uint8_t> bytes;
    platform::ResourceItem item{nullptr, 5, nullptr, 365, nullptr, 0};
    platform::ResourceTable table{L"dialog-test", &item, 1, nullptr, 0};
    // The table refers to item by address. The loop below changes item's data and size after the
    // registration, and the lookups are expected to follow.
    HMODULE module = platform::registerResourceTable(&table);
    // The cuts fall inside the fixed header, three bytes after it, halfway through, and just
    // before the final word, which holds the last item's creation data size.
    for (size_t n : {size_t(10), sizeof(DLGTEMPLATE) + 3, good.size() / 2, good.size() - 2}) {
        SCOPED_TRACE(n);
        bytes.assign(good.begin(), good.begin() + ptrdiff_t(n));
        bytes.shrink_to_fit(); // the sanitizer sees a read past the cut
        // Refreshed on each turn, because assign and shrink_to_fit may move the vector's storage.
        item.data = bytes.data();
        item.size = bytes.size();
        EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(365), nullptr, recordingProc, 0), nullptr);
        HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(365), RT_DIALOG);
        // The second route passes a bare pointer with no length, so the end of the template has to
        // be known from the resource the pointer lies in.
        auto* data = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, res)));
        EXPECT_EQ(CreateDialogIndirectParamW(module, data, nullptr, recordingProc, 0), nullptr);
        EXPECT_EQ(FindWindowW(L"#32770", nullptr), nullptr);
    }
    // The whole template makes the dialog, and dialog units follow its font's base units, rounded.
    item.data = good.data();
    item.size = good.size();
    HWND dlg = CreateDialogParamW(module, MAKEINTRESOURCEW(365), nullptr, recordingProc, 77);
    ASSERT_NE(dlg, nullptr);
    // Four horizontal and eight vertical dialog units make one base unit, so mapping this
    // rectangle yields the font's base width and height in pixels.
    RECT base{0, 0, 4, 8};
    MapDialogRect(dlg, &base);
    for (LONG units : {1L, 3L, 167L, 260L}) {
        RECT r{units, units, units, units};
        MapDialogRect(dlg, &r);
        // Adding half the divisor rounds to the nearest pixel. With a base width of 7, three units
        // give (21 + 2) / 4 = 5 for 5.25, and one unit gives (7 + 2) / 4 = 2 for 1.75.
        EXPECT_EQ(r.left, (units * base.right + 2) / 4);
        EXPECT_EQ(r.top, (units * base.bottom + 4) / 8);
    }
    DestroyWindow(dlg);
    // The table, the item and the bytes are locals, so the registration must be undone before the
    // test returns.
    platform::unregisterResourceTable(&table);
}

} // namespace

namespace {

// A template whose last item carries the creation data (after its size word), in aligned storage.
std::vector<uint32_t> withCreationData(const platform::DialogTemplate& t, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = t.bytes();
    bytes.resize(bytes.size() - 2); // the last item's empty creation data
    // The size goes in as a little-endian word, low byte first: 40 bytes of data are announced as
    // 28 00 in hex.
    bytes.push_back(uint8_t(data.size()));
    bytes.push_back(uint8_t(data.size() >> 8));
    bytes.insert(bytes.end(), data.begin(), data.end());
    // Rounded up to whole 32-bit words, so 61 bytes take 16 of them. The element type gives the
    // alignment a template pointer needs, which a byte vector does not promise.
    std::vector<uint32_t> storage((bytes.size() + 3) / 4, 0);
    memcpy(storage.data(), bytes.data(), bytes.size());
    return storage;
}

std::vector<uint8_t> gProbeData;
LRESULT CALLBACK probeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // For a control made from a template, lpCreateParams points at the size word and the data
        // follows it. The bytes 06 00 announce six, copied from offset 2. The pointer is null when
        // there is no data.
        const auto* size =
            static_cast<const uint8_t*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (size) {
            const WORD n = WORD(size[0] | size[1] << 8);
            gProbeData.assign(size + 2, size + 2 + n);
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Creation data is the control's own: a "#32770" control never reads it as the dialog's record.
TEST_F(Dialogs, AnItemsCreationDataReachesTheControlAsItsOwn) {
    // If the inner control took these bytes for a dialog's internal record, it would follow a
    // pointer made of 0xAB bytes and crash.
    const std::vector<uint8_t> data(40, 0xAB); // as a pointer, nowhere
    platform::DialogTemplate inner(WS_POPUP, 0, 0, 0, 100, 100);
    inner.font(8, L"MS Shell Dlg");
    // The item has the same window class as the dialog around it, the one case where the two uses
    // of creation data could be confused.
    inner.item(L"#32770", L"", 7, WS_VISIBLE, 0, 0, 50, 50);
    std::vector<uint32_t> bytes = withCreationData(inner, data);
    HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                                          recordingProc, 77);
    ASSERT_NE(dlg, nullptr);
    HWND child = GetDlgItem(dlg, 7);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(SendMessageW(dlg, WM_GETFONT, 0, 0), 0);
    // The outer dialog has the template's font while the inner window reports none, so the inner
    // one was not set up as a dialog from a template.
    EXPECT_EQ(SendMessageW(child, WM_GETFONT, 0, 0), 0); // a plain dialog window of its own
    DestroyWindow(dlg);

    WNDCLASSW wc{};
    wc.lpfnWndProc = probeProc;
    wc.lpszClassName = L"CreationProbe";
    RegisterClassW(&wc);
    platform::DialogTemplate probe(WS_POPUP, 0, 0, 0, 100, 100);
    probe.item(L"CreationProbe", L"", 8, WS_VISIBLE, 0, 0, 50, 50);
    const std::vector<uint8_t> probeData = {1, 2, 3, 4, 5, 6};
    bytes = withCreationData(probe, probeData);
    // Emptied first, so the comparison below can pass only with what probeProc copied during this
    // creation.
    gProbeData.clear();
    dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                                     recordingProc, 77);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(gProbeData, probeData);
    DestroyWindow(dlg);
}

} // namespace
