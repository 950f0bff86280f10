// bench_tableview: one frame of a scrolling list (the table view paints the visible rows into its buffer
// and copies them to the screen-sized target) against a bare GDI loop that draws the same row texts,
// row-button images and separators into a buffer of the same size and copies it the same way; both in
// the same run, in alternating batches. Prints the ratio (goal: at most 1.5) and the ratio of a
// 10,000-row list to a 1,000-row one (goal: at most 1.1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/resources.h"
#include "platform/win.h"
#include "toolkit/tableview/ImageUtil.h"
#include "toolkit/tableview/TableView.h"

namespace {

constexpr int kWidth = 480, kHeight = 800, kView = 696;

std::vector<uint8_t> solidPng(int w, int h, uint32_t argb) {
    std::vector<uint8_t> pixels((size_t)w * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = argb & 0xFF;
        pixels[i + 1] = (argb >> 8) & 0xFF;
        pixels[i + 2] = (argb >> 16) & 0xFF;
        pixels[i + 3] = (argb >> 24) & 0xFF;
    }
    std::vector<uint8_t> out;
    platform::encodePng(pixels.data(), w, h, w * 4, out);
    return out;
}

std::wstring title(int i) {
    return L"서울특별시 중구 " + std::to_wstring(i) + L"번지";
}
std::wstring subtitle(int i) {
    return L"[시청] 02-" + std::to_wstring(1000 + i % 9000);
}

struct Target {
    Target() {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight + 40);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
    }
    ~Target() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

std::unique_ptr<CTableView> makeTable(HINSTANCE instance, int rows) {
    std::unique_ptr<CTableView> table(CTableView::create(0, 0, kWidth, kView, 9, 80));
    table->CreateScrollBar(instance, 0, 167, 166, 165, 164);
    table->setScreenSize(kWidth, kHeight);
    table->setStyle(1);
    for (int i = 0; i < rows; ++i) {
        table->addTaggedItem(title(i), L"02-120", L"시청", nullptr);
    }
    return table;
}

// The bare loop: the same rows from the same scroll position, drawn with plain GDI calls.
class BareList {
public:
    BareList(HINSTANCE instance, int rows) : _rows(rows) {
        _button.reset(ImageUtil::loadImage(instance, 482, 0, 0, ImageUtil::kPng));
        _buffer.reset(new Target());
        LOGFONTW lf{};
        GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
        lf.lfWeight = 700;
        lf.lfHeight = -22;
        _titleFont = CreateFontIndirectW(&lf);
        lf.lfHeight = -20;
        _lineFont = CreateFontIndirectW(&lf);
        _pen = CreatePen(PS_SOLID, 1, 0xD4C5C2);
        _brush = CreateSolidBrush(0xFFFFFF);
    }
    ~BareList() {
        DeleteObject(_titleFont);
        DeleteObject(_lineFont);
        DeleteObject(_pen);
        DeleteObject(_brush);
    }
    void paint(HDC target, int offset) {
        HDC dc = _buffer->dc;
        RECT all{0, 0, kWidth, kHeight + 40};
        FillRect(dc, &all, _brush);
        const int first = std::max(0, -offset / 80);
        HGDIOBJ oldPen = SelectObject(dc, _pen);
        SetBkMode(dc, TRANSPARENT);
        for (int k = 0, y = 0; k <= 9 && first + k < _rows; ++k, y += 81) {
            const int i = first + k;
            const std::wstring t = title(i), s = subtitle(i);
            SelectObject(dc, _titleFont);
            SetTextColor(dc, 0x000000);
            ExtTextOutW(dc, 30, y + 14, 0, nullptr, t.c_str(), (UINT)t.size(), nullptr);
            SelectObject(dc, _lineFont);
            SetTextColor(dc, 0x6C6C6C);
            ExtTextOutW(dc, 30, y + 45, 0, nullptr, s.c_str(), (UINT)s.size(), nullptr);
            _button->x = kWidth - _button->width - 21;
            _button->y = y + (80 - _button->height) / 2;
            ImageUtil::drawPngCell(dc, _button.get());
            MoveToEx(dc, 0, y + 80, nullptr);
            LineTo(dc, kWidth, y + 80);
        }
        SelectObject(dc, oldPen);
        BitBlt(target, 0, 0, kWidth, kView, dc, 0, (-offset) % 80, SRCCOPY);
    }

private:
    int _rows;
    std::unique_ptr<ItemImageBMP> _button;
    std::unique_ptr<Target> _buffer;
    HFONT _titleFont, _lineFont;
    HPEN _pen;
    HBRUSH _brush;
};

using Clock = std::chrono::steady_clock;

template <class F> double batchMs(int frames, F&& frame) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        frame(i);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    platform::resetWindowSystem();
    const std::vector<uint8_t> button = solidPng(40, 40, 0xFFB0B0B0);
    const std::vector<uint8_t> pressed = solidPng(40, 40, 0xFF202020);
    platform::ResourceItem items[] = {
        {L"PNG", 0, nullptr, 482, button.data(), button.size()},
        {L"PNG", 0, nullptr, 483, pressed.data(), pressed.size()},
    };
    platform::ResourceTable table{L"bench-tableview", items, 2, nullptr, 0};
    HINSTANCE instance = platform::registerResourceTable(&table);

    Target target;
    auto small = makeTable(instance, 1000);
    auto large = makeTable(instance, 10000);
    BareList bare(instance, 1000);
    // Scroll through the first rows of the list at 7 pixels a frame, as a finger does.
    auto scrolled = [&target](CTableView& t, int i) {
        t.setOffset(-((i * 7) % (80 * 500)));
        t.paint(target.dc);
    };
    constexpr int kFrames = 200, kBatches = 9;
    std::vector<double> tableMs, bareMs, largeMs;
    for (int b = 0; b < kBatches; ++b) {
        tableMs.push_back(batchMs(kFrames, [&](int i) { scrolled(*small, i); }));
        bareMs.push_back(batchMs(kFrames, [&](int i) { bare.paint(target.dc, -((i * 7) % (80 * 500))); }));
        largeMs.push_back(batchMs(kFrames, [&](int i) { scrolled(*large, i); }));
    }
    const double t = median(tableMs), g = median(bareMs), l = median(largeMs);
    std::printf("table view frame  %.3f ms\n", t);
    std::printf("bare GDI frame    %.3f ms\n", g);
    std::printf("10,000-row frame  %.3f ms\n", l);
    std::printf("ratio table / bare GDI: %.2f (goal <= 1.5)\n", t / g);
    std::printf("ratio 10,000 / 1,000 rows: %.2f (goal <= 1.1)\n", l / t);
    platform::unregisterResourceTable(&table);
    return 0;
}
