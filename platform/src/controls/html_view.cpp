// The HTML view ("DISPLAYCLASS"): navigation, the page laid out by litehtml and drawn through GDI into a
// window-sized buffer, finger scrolling, links, and the completion notice to the parent.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "html_container.h"
#include "html_fetch.h"
#include "internal.h"
#include "platform/imaging.h"
#include "platform/text.h"

namespace platform::controls {

namespace {

constexpr int kStateSlot = 0;
constexpr UINT kWake = WM_USER + 0x7F0;     // results are waiting
constexpr UINT kComplete = WM_USER + 0x7F1; // tell the parent, on a later turn
constexpr int kTapSlop = 8;                 // a press that moves further scrolls instead of tapping
constexpr int kMaxImageSide = 2048;
constexpr size_t kMaxImagesPerPage = 100; // a page cannot make the view hold more than this

// One view per window, used on the window's thread. _generation numbers the navigations: results
// and completion messages carry the number they were made under and are dropped when it no longer
// matches. Completion waits for the page and for the images counted in _pendingImages, and a
// failed one counts as arrived.
class HtmlView {
public:
    // The hooks capture this, so the object must stay at one address; htmlProc keeps it on the
    // heap.
    explicit HtmlView(HWND hwnd)
        : _hwnd(hwnd), _fetcher(hwnd, kWake),
          _container(HtmlContainer::Hooks{[this](const std::string& url) { wantImage(url); },
                                          [this](const std::string& url) { followLink(url); },
                                          [this] {
                                              RECT r;
                                              GetClientRect(_hwnd, &r);
                                              return r;
                                          }}) {
        _context.load_master_stylesheet(htmlMasterStyleSheet());
    }

    void navigate(const std::string& url) {
        _fetcher.abortAll(); // the previous page and its images are not wanted any more
        // Results that reached the done list before the abort still carry the old number, and
        // onResults skips them.
        ++_generation;
        _pendingImages = 0;
        _completed = false;
        _failed = false;
        _url = url;
        _container.setBaseUrl(url);
        if (url.empty() || url == "about:blank") {
            show("");
            return;
        }
        _loading = true;
        _fetcher.start(FetchResult::Page, _generation, url);
    }

    void stop() {
        _fetcher.abortAll();
        ++_generation; // whatever is still on its way belongs to no navigation now
        _loading = false;
        _pendingImages = 0;
    }

    // Handles whatever has arrived since the last wake. A failed page is shown as an empty
    // document and remembered in _failed, which notifyParent passes on.
    void onResults() {
        for (FetchResult& r : _fetcher.take()) {
            if (r.generation != _generation) {
                continue;
            }
            if (r.kind == FetchResult::Page) {
                _loading = false;
                if (!r.ok) {
                    _failed = true;
                }
                show(r.ok ? r.body : std::string());
            } else {
                imageArrived(r);
            }
        }
    }

    void notifyParent() {
        HWND parent = GetParent(_hwnd);
        if (!parent) {
            return;
        }
        std::wstring target = fromUtf8(_url);
        NM_HTMLVIEW nm{};
        nm.hdr.hwndFrom = _hwnd;
        nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(_hwnd);
        nm.hdr.code = NM_DOCUMENTCOMPLETE;
        // Points into the local string, which lives through the synchronous SendMessageW and no
        // longer, so the parent must copy what it wants to keep.
        nm.szTarget = target.c_str();
        nm.dwCookieFlags = _failed ? 1 : 0;
        SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
    }

    void paint() {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(_hwnd, &ps);
        if (!dc) {
            return;
        }
        RECT client;
        GetClientRect(_hwnd, &client);
        const int w = client.right, h = client.bottom;
        HDC memory = CreateCompatibleDC(dc);
        // Made from the window's DC, because a new memory DC holds a one-bit bitmap and would give
        // a monochrome buffer.
        HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ old = SelectObject(memory, bitmap);
        FillRect(memory, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
        if (_document) {
            litehtml::position clip(0, 0, w, h);
            // With _scroll at 120 the page's top is drawn at -120, so page row 120 lands on window
            // row 0.
            _document->draw((litehtml::uint_ptr)memory, 0, -_scroll, &clip);
        }
        BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        EndPaint(_hwnd, &ps);
    }

    void relayout() {
        if (!_document) {
            return;
        }
        RECT r;
        GetClientRect(_hwnd, &r);
        // A window with no width yet is laid out as one pixel wide. The new height may be smaller,
        // so the scroll position is clamped afterwards.
        _document->render(std::max<LONG>(1, r.right));
        clampScroll();
        InvalidateRect(_hwnd, nullptr, FALSE);
    }

    // Starts a possible tap. The capture keeps moves and the release coming when the finger leaves
    // the window, and the scroll position at the press is the base for drag. litehtml gets page
    // coordinates first, then window coordinates.
    void press(int x, int y) {
        _pressX = x;
        _pressY = y;
        _pressScroll = _scroll;
        _tapping = true;
        SetCapture(_hwnd);
        if (_document) {
            litehtml::position::vector boxes;
            _document->on_lbutton_down(x, y + _scroll, x, y, boxes);
        }
    }

    void drag(int x, int y) {
        if (GetCapture() != _hwnd) {
            return;
        }
        // Once past the slop the press stays a scroll even if the finger comes back, so release
        // does not pass it to litehtml as a click.
        if (_tapping && (std::abs(x - _pressX) > kTapSlop || std::abs(y - _pressY) > kTapSlop)) {
            _tapping = false;
            if (_document) {
                litehtml::position::vector boxes;
                _document->on_mouse_leave(boxes);
            }
        }
        if (!_tapping) {
            // Counted from the press, not from the last move: pressed at y 200 with scroll 50 and
            // now at y 170, it gives 50 - (170 - 200) = 80.
            _scroll = _pressScroll - (y - _pressY);
            clampScroll();
            InvalidateRect(_hwnd, nullptr, FALSE);
        }
    }

    void release(int x, int y) {
        if (GetCapture() == _hwnd) {
            ReleaseCapture();
        }
        if (_tapping && _document) {
            litehtml::position::vector boxes;
            _document->on_lbutton_up(x, y + _scroll, x, y, boxes); // a link calls followLink
        }
        _tapping = false;
    }

private:
    // Creating and laying out the document can ask for images through wantImage, so finishIfDone
    // runs last, when those are counted.
    void show(const std::string& html) {
        _scroll = 0;
        _document = litehtml::document::createFromUTF8(html.c_str(), &_container, &_context);
        relayout();
        InvalidateRect(_hwnd, nullptr, FALSE);
        finishIfDone();
    }

    // Asks for an address once per navigation, so repeated uses count as one pending image. The
    // set is emptied lazily, on the first request of a new generation. Past 100 addresses a
    // request is dropped uncounted, so it cannot hold up completion.
    void wantImage(const std::string& url) {
        if (_requested.count(url) && _requestedIn == _generation) {
            return;
        }
        if (_requestedIn != _generation) {
            _requested.clear();
            _requestedIn = _generation;
        }
        if (_requested.size() >= kMaxImagesPerPage) {
            return;
        }
        _requested.insert(url);
        ++_pendingImages;
        _fetcher.start(FetchResult::Image, _generation, url);
    }

    void imageArrived(const FetchResult& r) {
        platform::Image image;
        std::vector<uint8_t> premultiplied;
        if (r.ok && platform::decodeImage(r.body.data(), r.body.size(), kMaxImageSide, kMaxImageSide, image,
                                          platform::ImageFit::ScaleDown)) {
            premultiplied = std::move(image.pixels);
            // Scales the colours by alpha, the fourth byte, with rounding: 200 at alpha 128
            // becomes (25600 + 127) / 255 = 100.
            for (size_t i = 0; i + 3 < premultiplied.size(); i += 4) {
                const unsigned a = premultiplied[i + 3];
                for (int c = 0; c < 3; ++c) {
                    premultiplied[i + c] = (uint8_t)((premultiplied[i + c] * a + 127) / 255);
                }
            }
        }
        // A failed image is added too, with no pixels, and still counts as arrived.
        _container.addImage(r.url, image.width, image.height, std::move(premultiplied));
        if (_pendingImages > 0) {
            --_pendingImages;
        }
        relayout(); // the image's size can move everything below it
        finishIfDone();
    }

    void finishIfDone() {
        if (_completed || _loading || _pendingImages > 0) {
            return;
        }
        _completed = true;
        // Carries the generation so that a navigate or stop before the message is handled makes it
        // stale.
        PostMessageW(_hwnd, kComplete, (WPARAM)_generation, 0);
    }

    void followLink(const std::string& url) {
        if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
            // Not from inside litehtml's own handler: the document it is walking must stay alive.
            _linkToFollow = url;
            PostMessageW(_hwnd, WM_USER + 0x7F2, 0, 0);
        }
    }

    void clampScroll() {
        RECT r;
        GetClientRect(_hwnd, &r);
        const int content = _document ? _document->height() : 0;
        // A page of 1000 in a window of 400 scrolls from 0 to 600. A page of 300 gives -100, which
        // the outer max turns into 0.
        _scroll = std::max(0, std::min(_scroll, content - (int)r.bottom));
    }

public:
    uint64_t generation() const { return _generation; }
    // Leaves the link empty, so a second posted message finds nothing to follow.
    std::string takeLink() { return std::exchange(_linkToFollow, std::string()); }

private:
    HWND _hwnd;
    Fetcher _fetcher;
    HtmlContainer _container;
    litehtml::context _context;
    // Declared after the container and context it is created with, so it is destroyed before them.
    litehtml::document::ptr _document;
    std::string _url;
    std::string _linkToFollow;
    uint64_t _generation = 0;
    std::set<std::string> _requested;
    uint64_t _requestedIn = 0;
    int _pendingImages = 0;
    bool _loading = false;
    bool _completed = false;
    bool _failed = false;
    int _scroll = 0;
    int _pressX = 0, _pressY = 0, _pressScroll = 0;
    bool _tapping = false;
};

HtmlView* viewOf(HWND hwnd) {
    return (HtmlView*)GetWindowLongPtrW(hwnd, kStateSlot);
}

// Creates the view at WM_NCCREATE and deletes it at WM_NCDESTROY; messages outside that span find
// a null slot and get default handling.
LRESULT CALLBACK htmlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, kStateSlot, (LONG_PTR) new HtmlView(hwnd));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HtmlView* view = viewOf(hwnd);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, kStateSlot, 0);
        delete view;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (!view) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case DTM_NAVIGATE: {
        const wchar_t* url = (const wchar_t*)lParam;
        view->navigate(url ? toUtf8(url) : std::string());
        return 0;
    }
    case DTM_STOP:
        view->stop();
        return 0;
    case kWake:
        view->onResults();
        return 0;
    case kComplete:
        if ((uint64_t)wParam == view->generation()) {
            view->notifyParent();
        }
        return 0;
    case WM_USER + 0x7F2: {
        const std::string link = view->takeLink();
        if (!link.empty()) {
            view->navigate(link);
        }
        return 0;
    }
    case WM_SIZE:
        view->relayout();
        return 0;
    case WM_ERASEBKGND:
        // paint covers the whole client area from its buffer, so erasing would only add flicker.
        return 1;
    case WM_PAINT:
        view->paint();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        view->press(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        view->drag(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        view->release(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

void registerHtmlClass(HINSTANCE instance) {
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, WC_HTML, &wc)) {
        return;
    }
    wc = WNDCLASSW{};
    // Makes the second press of a quick pair arrive as WM_LBUTTONDBLCLK, which htmlProc treats as
    // an ordinary press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = htmlProc;
    // Room for the view pointer at kStateSlot.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_HTML;
    RegisterClassW(&wc);
}

} // namespace platform::controls

BOOL InitHTMLControl(HINSTANCE instance) {
    platform::controls::registerHtmlClass(instance);
    return TRUE;
}
