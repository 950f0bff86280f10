// bench_tableview: one frame of a scrolling list (the table view paints the visible rows and its scroll
// bar into its buffer and copies them to the screen-sized target) against a bare GDI loop that draws the
// same row texts, row-button images and separators into a buffer of the same size and copies it the same
// way; both in the same run, in alternating batches, with the map program's own resources (its row and
// scroll-bar images). Each batch scrolls 7 pixels a frame, as a finger does, from its own depth in the
// list, so that the batches together go from the top to the end of the 10,000 rows. Prints the ratio
// (goal: at most 1.5) and the ratio of a 10,000-row list to a 1,000-row one at the same depths (goal: at
// most 1.1).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "../support/Figures.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/win.h"
#include "toolkit/tableview/ImageUtil.h"
#include "toolkit/tableview/TableView.h"

namespace {

using benchruns::median;

constexpr int kWidth = 480, kHeight = 800, kView = 696;

constexpr int kRowHeight = 80;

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
        if (!_button) {
            _button = std::make_unique<ItemImageBMP>();
        }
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

// Milliseconds of this thread's CPU time per frame: the load of a shared machine falls on every batch alike.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

template <class F> double batchMs(int frames, F&& frame) {
    const double start = threadMs();
    for (int i = 0; i < frames; ++i) {
        frame(i);
    }
    return (threadMs() - start) / frames;
}

// The images of the table view's scroll bar (background, thumb top, middle, bottom) that the program's
// resources lack: without them the table view draws no scroll bar.
std::vector<int> missingScrollBarImages(HINSTANCE instance) {
    std::vector<int> missing;
    for (int id : {167, 166, 165, 164}) {
        std::unique_ptr<ItemImageBMP> image(
            ImageUtil::loadImageResource(instance, (UINT)id, ImageUtil::kBitmap));
        if (!image || image->width <= 0) {
            missing.push_back(id);
        }
    }
    return missing;
}

} // namespace

int main() {
    platform::resetWindowSystem();
    HINSTANCE instance = GetModuleHandleW(nullptr); // the program's resources, compiled in
    const std::vector<int> missing = missingScrollBarImages(instance);

    Target target;
    constexpr int kSmallRows = 1000, kLargeRows = 10000;
    auto small = makeTable(instance, kSmallRows);
    auto large = makeTable(instance, kLargeRows);
    BareList bare(instance, kSmallRows);
    constexpr int kFrames = 200, kBatches = 9;
    // Batch b starts at the depth b / (batches - 1) of its list (the last one at its end) and scrolls on
    // 7 pixels a frame; the offset is the list's (negative: the rows above the view).
    auto offsetOf = [](int rows, int batch, int frame) {
        const int range = rows * kRowHeight - kView - kFrames * 7;
        return -(range * batch / (kBatches - 1) + frame * 7);
    };
    auto scrolled = [&target](CTableView& t, int offset) {
        t.setOffset(offset);
        t.paint(target.dc);
    };
    std::vector<double> tableMs, bareMs, largeMs;
    for (int b = 0; b < kBatches; ++b) {
        tableMs.push_back(batchMs(kFrames, [&](int i) { scrolled(*small, offsetOf(kSmallRows, b, i)); }));
        bareMs.push_back(batchMs(kFrames, [&](int i) { bare.paint(target.dc, offsetOf(kSmallRows, b, i)); }));
        largeMs.push_back(batchMs(kFrames, [&](int i) { scrolled(*large, offsetOf(kLargeRows, b, i)); }));
    }
    const double t = median(tableMs), g = median(bareMs), l = median(largeMs);
    if (!missing.empty()) {
        std::printf("the program's resources lack scroll-bar image%s", missing.size() > 1 ? "s" : "");
        for (int id : missing) {
            std::printf(" %d", id);
        }
        std::printf(": the table view draws no scroll bar, so its frames below cost less than they will\n");
    }
    std::printf("table view frame  %.3f ms (1,000 rows, from the top to the end)\n", t);
    std::printf("bare GDI frame    %.3f ms\n", g);
    std::printf("10,000-row frame  %.3f ms (from the top to the end)\n", l);
    std::printf("ratio table / bare GDI: %.2f (goal <= 1.5)\n", t / g);
    std::printf("ratio 10,000 / 1,000 rows: %.2f (goal <= 1.1)\n", l / t);
    return 0;
}
