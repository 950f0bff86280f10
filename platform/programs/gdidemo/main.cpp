// A dialog of the drawing layer: a template with a STATIC, wrapped and cut Korean text, a PNG with
// alpha through the imaging factory, a constant-alpha blend, a stretched and a colour-keyed bitmap.
// Enter or Escape (or F2) closes it.
//
//     kivo-gdidemo                                      (an SDL2 window when there is a display)
//     kivo-gdidemo --headless --script demo.txt         (e.g. "shot gdidemo.png", "quit")
#include <cmath>
#include <vector>

#include "platform/classlib.h"
#include "platform/display.h"
#include "platform/imagingfactory.h"

namespace {

// Builds a dialog template in memory, publishes it as a resource and runs a modeless dialog that
// shows a set of drawing calls. main has to register the resource table and set the resource
// instance before Create, because the dialog finds its template through them. The init handler
// sizes the window and encodes the badge PNG into memory, and the paint handler then redraws the
// whole picture from scratch, decoding that PNG again. Closing destroys the window, whose final
// message posts the quit that ends the loop in main.
const COLORREF kPaper = RGB(0xF4, 0xF1, 0xEA), kInk = RGB(0x22, 0x22, 0x22), kBand = RGB(0x2E, 0x5E, 0x8E);

// A 96 x 96 PNG: a round badge whose edge fades out, made here so the demo needs no files.
std::vector<uint8_t> badgePng() {
    const int n = 96;
    std::vector<uint8_t> px(size_t(n) * n * 4), out;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // The half pixel puts the centre between pixels 47 and 48, so the badge is symmetric.
            // d is the distance from there as a fraction of the radius, 48.
            double d = std::hypot(x - n / 2.0 + 0.5, y - n / 2.0 + 0.5) / (n / 2.0);
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            p[0] = uint8_t(60 + 150 * x / n); // blue
            p[1] = uint8_t(170 - 80 * y / n); // green
            p[2] = 230;                       // red
            // Opaque up to d = 0.7, then a linear fade to 0 at the rim: d = 0.85 gives about 127.
            p[3] = uint8_t(d >= 1 ? 0 : d > 0.7 ? 255 * (1 - d) / 0.3 : 255);
        }
    }
    platform::encodePng(px.data(), n, n, n * 4, out);
    return out;
}

// A small bitmap in its own DC.
struct Sprite {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    Sprite(HDC like, int w, int h) {
        dc = CreateCompatibleDC(like);
        // Made from the caller's DC, since a new memory DC starts with a monochrome bitmap and one
        // compatible with it would be monochrome too.
        bm = CreateCompatibleBitmap(like, w, h);
        old = SelectObject(dc, bm);
    }
    ~Sprite() {
        // The bitmap has to leave the DC before it can be deleted, hence the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

// An opaque text call with no text paints the rectangle in the background colour, so no brush has
// to be made. The DC keeps c as its background colour afterwards.
void fill(HDC dc, RECT r, COLORREF c) {
    SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// Starts from the system font's description, so fields not set here keep its values. The negative
// height asks for character height instead of cell height. The caller deletes the font.
HFONT font(int height, int weight) {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    return CreateFontIndirectW(&lf);
}

class DemoDialog : public CDialogImpl<DemoDialog> {
public:
    enum { IDD = 100 };
    // Enter and Escape arrive as the IDOK and IDCANCEL commands that IsDialogMessageW makes in
    // main's loop; F2 arrives as a plain key message.
    BEGIN_MSG_MAP(DemoDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, onInit)
    MESSAGE_HANDLER(WM_ERASEBKGND, onErase)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onCtlColor)
    MESSAGE_HANDLER(WM_KEYDOWN, onKey)
    COMMAND_ID_HANDLER(IDOK, onClose)
    COMMAND_ID_HANDLER(IDCANCEL, onClose)
    END_MSG_MAP()

    LRESULT onInit(UINT, WPARAM, LPARAM, BOOL&) {
        // The template gives its size in dialog units, so the pixel size that paint's fixed
        // coordinates rely on is set here.
        SetWindowPos(nullptr, 0, 0, 480, 800, SWP_NOZORDER);
        ::MoveWindow(GetDlgItem(10), 20, 86, 440, 40, FALSE);
        _badge = badgePng();
        return TRUE;
    }
    // Nonzero reports the background as erased; paint fills the whole client area itself.
    LRESULT onErase(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onCtlColor(UINT, WPARAM wParam, LPARAM, BOOL&) {
        SetTextColor((HDC)wParam, RGB(255, 255, 255));
        SetBkMode((HDC)wParam, TRANSPARENT);
        // Created on first use and kept, because the control goes on painting with the brush after
        // this returns. OnFinalMessage deletes it.
        if (!_staticBrush) {
            _staticBrush = CreateSolidBrush(RGB(0x3C, 0x8D, 0x5A));
        }
        return (LRESULT)_staticBrush;
    }
    LRESULT onKey(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        // Other keys are marked unhandled so that they still get their default processing.
        handled = wParam == VK_F2;
        if (handled) {
            onCloseNow();
        }
        return 0;
    }
    LRESULT onClose(WORD, WORD, HWND, BOOL&) {
        onCloseNow();
        return 0;
    }
    // The dialog is modeless, so it is destroyed directly and not ended with EndDialog.
    void onCloseNow() { ::DestroyWindow(m_hWnd); }
    // Runs once the window is gone, when no control can still need the brush. The quit message
    // makes GetMessageW return 0 in main.
    void OnFinalMessage(HWND) override {
        if (_staticBrush) {
            DeleteObject(_staticBrush);
        }
        PostQuitMessage(0);
    }

    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }

private:
    void paint(HDC dc) {
        RECT client;
        GetClientRect(&client);
        fill(dc, client, kPaper);
        fill(dc, RECT{0, 0, 480, 72}, kBand);
        SetBkMode(dc, TRANSPARENT);
        HFONT title = font(26, FW_BOLD), body = font(20, FW_NORMAL), small = font(16, FW_NORMAL);
        // The DC's own font is kept so it can be put back at the end; the three fonts can't be
        // deleted while one is selected.
        HGDIOBJ old = SelectObject(dc, title);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT r{0, 0, 480, 72};
        DrawTextW(dc, L"그리기 계층 시험", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

        // Wrapped and cut text, with the measured box drawn around the paragraph.
        SelectObject(dc, body);
        SetTextColor(dc, kInk);
        const wchar_t* para = L"지도 위의 장소를 검색하고 길을 찾을 수 있습니다. "
                              L"띄어쓰기없이길게이어진한글문장도음절사이에서줄을바꿉니다.";
        RECT calc{20, 140, 300, 140};
        // Draws nothing: it moves calc.bottom down to the height of the wrapped text, and the
        // frame and the cut line below are placed from it.
        DrawTextW(dc, para, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xC0, 0x40, 0x40));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        // The right edge is the fixed 300 + 4, because measuring may also change calc.right. With
        // a measured bottom of 220 the frame runs from (16, 136) to (304, 224).
        Rectangle(dc, calc.left - 4, calc.top - 4, 304, calc.bottom + 4);
        RECT pr{20, 140, 300, 400};
        DrawTextW(dc, para, -1, &pr, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, small);
        RECT cut{20, calc.bottom + 16, 300, calc.bottom + 40};
        fill(dc, cut, RGB(0xE2, 0xDD, 0xD0));
        DrawTextW(dc, L"서울특별시 중구 세종대로 110 서울특별시청 본관 앞 광장", -1, &cut,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);

        // The PNG badge over a striped background: its soft edge lets the stripes through.
        const int top = 440;
        // Eight stripes of 27 pixels cover x from 20 to 236, wider than the large badge at 30 to
        // 210.
        for (int i = 0; i < 8; ++i) {
            fill(dc, RECT{20 + i * 27, top, 20 + (i + 1) * 27, top + 200},
                 i % 2 ? RGB(40, 40, 40) : RGB(250, 250, 250));
        }
        IImagingFactory* factory = nullptr;
        // If the factory or the image can't be had, the badge is left out and the rest is still
        // drawn.
        if (SUCCEEDED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IImagingFactory, reinterpret_cast<void**>(&factory)))) {
            IImage* img = nullptr;
            if (SUCCEEDED(factory->CreateImageFromBuffer(_badge.data(), UINT(_badge.size()),
                                                         BufferDisposalFlagNone, &img))) {
                // The same 96 pixel image is scaled up to 180 and down to 48.
                RECT big{30, top + 10, 210, top + 190}, little{320, 140, 368, 188};
                img->Draw(dc, &big, nullptr);
                img->Draw(dc, &little, nullptr);
                img->Release();
            }
            factory->Release();
        }

        // Constant alpha 150: a dark block blended over the right half of a colour bar.
        fill(dc, RECT{260, top, 460, top + 60}, RGB(0xF0, 0xC0, 0x30));
        fill(dc, RECT{260, top + 60, 460, top + 120}, RGB(0x30, 0x90, 0xE0));
        {
            Sprite shade(dc, 1, 1);
            fill(shade.dc, RECT{0, 0, 1, 1}, RGB(0x14, 0x14, 0x14));
            // 150 of 255 is about 59% shade: a red of 240 under a shade of 20 becomes about 111.
            // The last field, 0, turns per-pixel alpha off.
            BLENDFUNCTION bf{AC_SRC_OVER, 0, 150, 0};
            // The single pixel is stretched over 100 x 120, which covers both colour bands from x
            // = 360 on.
            AlphaBlend(dc, 360, top, 100, 120, shade.dc, 0, 0, 1, 1, bf);
        }

        // A 4 x 4 checker stretched to 96 x 48, and a magenta-keyed sprite over it.
        {
            Sprite checker(dc, 4, 4);
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    SetPixel(checker.dc, x, y, (x + y) % 2 ? RGB(0x30, 0x60, 0xA0) : RGB(0xE8, 0xEE, 0xF6));
                }
            }
            // Each checker pixel becomes a block 50 wide and 15 high.
            StretchBlt(dc, 260, top + 140, 200, 60, checker.dc, 0, 0, 4, 4, SRCCOPY);
            Sprite key(dc, 5, 5);
            fill(key.dc, RECT{0, 0, 5, 5}, RGB(255, 0, 255));
            // This rectangle and the next form a cross that leaves the four corner pixels in the
            // key colour. At ten times the size they become 10 x 10 holes showing the checker.
            fill(key.dc, RECT{1, 0, 4, 5}, RGB(0xD0, 0x30, 0x30));
            fill(key.dc, RECT{0, 1, 5, 4}, RGB(0xD0, 0x30, 0x30));
            TransparentImage(dc, 330, top + 145, 50, 50, key.bm, 0, 0, 5, 5, RGB(255, 0, 255));
        }
        SelectObject(dc, small);
        SetTextColor(dc, RGB(0x55, 0x55, 0x55));
        RECT legend{20, 660, 460, 780};
        DrawTextW(dc, L"PNG 알파 합성 · 일정 알파 150 · 확대 복사 · 색상 키 투명", -1, &legend,
                  DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        // The original objects go back in before the deletes, since GDI objects must not be
        // deleted while selected.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        SelectObject(dc, old);
        DeleteObject(pen);
        DeleteObject(title);
        DeleteObject(body);
        DeleteObject(small);
    }

    std::vector<uint8_t> _badge;
    HBRUSH _staticBrush = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv)) {
        return 2;
    }
    platform::DialogTemplate t(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | DS_SETFOREGROUND, 0, 0, 0, 150, 173);
    t.font(8, L"MS Shell Dlg");
    t.item(DLGITEM_STATIC, L"STATIC 컨트롤: 부모가 준 색으로 칠합니다", 10,
           WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0, 100, 10);
    // Static, because the item and the table hold raw pointers into this storage. The item's id
    // 100 is the dialog's IDD.
    static std::vector<uint8_t> bytes = t.bytes();
    static const platform::ResourceItem item{nullptr, 5, nullptr, 100, bytes.data(), bytes.size()};
    static const platform::ResourceTable table{L"gdidemo", &item, 1, nullptr, 0};
    platform::registerResourceTable(&table);
    setClassLibResourceInstance(platform::resourceModule(L"gdidemo"));

    DemoDialog dlg;
    if (!dlg.Create(nullptr)) {
        return 1;
    }
    MSG msg;
    // Ends on 0, the quit message, and also on -1, an error.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Messages the dialog manager has taken must not be dispatched a second time.
        if (!IsDialogMessageW(dlg.m_hWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    platform::shutdownDisplay();
    return 0;
}
