// The HTML view's road for a page from the service: the page laid out by litehtml with the view's own
// style sheet and container, drawn into a window-sized buffer, the images it asks for arriving (decoded
// ones and failures) and laying it out again, a tap and a drag on it, and the links it follows resolved
// against the page's address. The first byte gives the width, the second where the tap lands; the rest
// is the page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "html_container.h"
#include "platform/gdi.h"
#include "platform/win.h"

using platform::controls::HtmlContainer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 65536) {
        return 0;
    }
    const int width = 1 + data[0] % 480, height = 800;
    const int tapY = data[1] * 4;
    const std::string page(reinterpret_cast<const char*>(data + 2), size - 2);

    std::vector<std::string> wanted, followed;
    HtmlContainer container(HtmlContainer::Hooks{[&](const std::string& url) { wanted.push_back(url); },
                                                 [&](const std::string& url) { followed.push_back(url); },
                                                 [&] {
                                                     return RECT{0, 0, width, height};
                                                 }});
    container.setBaseUrl("http://127.0.0.1:8631/mm/bus/busDetail.html?busId=1");
    litehtml::context context;
    context.load_master_stylesheet(platform::controls::htmlMasterStyleSheet());
    litehtml::document::ptr document = litehtml::document::createFromUTF8(page.c_str(), &container, &context);
    if (!document) {
        return 0;
    }

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    auto draw = [&](int scroll) {
        document->render(width);
        litehtml::position clip(0, 0, width, height);
        document->draw((litehtml::uint_ptr)memory, 0, -scroll, &clip);
    };
    draw(0);
    // The images arrive one by one: every other one fails, the rest are small pictures of their own.
    for (size_t i = 0; i < wanted.size() && i < 100; ++i) {
        if (container.hasImage(wanted[i])) {
            continue;
        }
        const int w = 1 + int(i % 7), h = 1 + int(i % 5);
        container.addImage(wanted[i], i % 2 ? w : 0, i % 2 ? h : 0,
                           i % 2 ? std::vector<uint8_t>(size_t(w) * h * 4, uint8_t(i))
                                 : std::vector<uint8_t>());
        draw(0);
    }
    const int content = document->height();
    draw(std::max(0, std::min(tapY, content - height)));
    litehtml::position::vector boxes;
    document->on_lbutton_down(width / 2, tapY, width / 2, tapY, boxes);
    document->on_lbutton_up(width / 2, tapY, width / 2, tapY, boxes);
    document->on_mouse_leave(boxes);
    for (const std::string& link : followed) {
        (void)container.resolve(link);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return 0;
}
