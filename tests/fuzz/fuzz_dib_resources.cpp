// Packed DIBs as bitmap resources (LoadBitmapW, LoadImageW) and DIB section headers with their masks, as
// a resource or a caller's BITMAPINFO carries them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/resources.h"

namespace {

void touch(HBITMAP bm) {
    if (!bm) {
        return;
    }
    BITMAP info{};
    GetObjectW(bm, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    GetPixel(dc, 0, 0);
    GetPixel(dc, info.bmWidth - 1, info.bmHeight - 1);
    SetPixel(dc, 0, 0, RGB(0x12, 0x34, 0x56));
    GetPixel(dc, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The resource's bytes exactly, so that a read past them is seen.
    std::vector<uint8_t> bytes(data, data + size);
    platform::ResourceItem item{nullptr, 2 /* RT_BITMAP */, nullptr, 1, bytes.data(), bytes.size()};
    platform::ResourceTable table{L"fuzz-dib", &item, 1, nullptr, 0};
    HMODULE module = platform::registerResourceTable(&table);
    touch(LoadBitmapW(module, MAKEINTRESOURCEW(1)));
    touch((HBITMAP)LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_BITMAP, 7, 5, LR_CREATEDIBSECTION));
    platform::unregisterResourceTable(&table);

    // A caller's BITMAPINFO: the header and what may follow it (masks), zero-padded as a struct is.
    if (size >= sizeof(BITMAPINFOHEADER)) {
        std::vector<uint8_t> info(sizeof(BITMAPV4HEADER) + 64, 0);
        memcpy(info.data(), data, std::min(size, info.size()));
        BITMAPINFOHEADER h;
        memcpy(&h, info.data(), sizeof h);
        if (h.biSize > sizeof(BITMAPV4HEADER)) {
            h.biSize = sizeof(BITMAPV4HEADER); // beyond that a caller's struct would be bigger too
            memcpy(info.data(), &h, sizeof h);
        }
        // Small sections only: the pixels of a big one are the caller's memory and nothing to fuzz.
        const int64_t w = h.biWidth, hh = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
        if (w > 0 && hh > 0 && w * hh <= 4096) {
            void* bits = nullptr;
            touch(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                   &bits, nullptr, 0));
        }
    }
    return 0;
}
