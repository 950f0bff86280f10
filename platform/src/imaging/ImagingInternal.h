// Shared pieces of the codecs: size limits and the row-streaming scaler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging.h"

namespace platform::imaging {

// The size an image of w x h decodes to under the caller's limits, or false when it must be refused.
// maxW, maxH 0: no limit of the caller's (the layer's own caps still hold).
bool targetSize(int64_t w, int64_t h, int maxW, int maxH, ImageFit fit, int& outW, int& outH,
                std::string& error);

// Takes source rows (B G R A) one after another and writes the area average into a smaller image.
// Colours are averaged weighted by alpha, so transparent pixels lend no colour to their neighbours.
class RowScaler {
public:
    void start(int srcW, int srcH, int dstW, int dstH, uint8_t* dst);
    void push(const uint8_t* row);

private:
    void flush();
    int _srcW = 0, _srcH = 0, _dstW = 0, _dstH = 0;
    int _srcY = 0, _dstY = 0;
    uint8_t* _dst = nullptr;
    std::vector<int> _column;    // destination column of each source column
    std::vector<uint64_t> _sums; // per destination pixel: B*A, G*A, R*A, A, count
};

bool decodePng(const uint8_t* data, size_t size, int maxW, int maxH, ImageFit fit, Image& out,
               std::string& error);
bool decodeJpeg(const uint8_t* data, size_t size, int maxW, int maxH, ImageFit fit, Image& out,
                std::string& error);
bool readPngHeader(const uint8_t* data, size_t size, ImageHeader& out);
bool readJpegHeader(const uint8_t* data, size_t size, ImageHeader& out);

} // namespace platform::imaging
