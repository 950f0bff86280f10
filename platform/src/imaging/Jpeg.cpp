// JPEG through libjpeg: grey, RGB and CMYK into B G R A, and encoding from B G R A.
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "ImagingInternal.h"

namespace platform::imaging {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    std::string error;
    bool truncated = false;
};

void onError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    e->error = std::string("JPEG: ") + text;
    longjmp(e->jump, 1);
}

// Warnings stay quiet, except that running out of data is a failure: a cut-off download must not pass
// for a picture whose lower part libjpeg filled in grey.
void onMessage(j_common_ptr cinfo, int level) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        e->truncated = true;
    }
}

void installErrors(ErrorManager& e) {
    jpeg_std_error(&e.base);
    e.base.error_exit = onError;
    e.base.emit_message = onMessage;
    e.base.output_message = [](j_common_ptr) {};
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    std::vector<uint8_t> line; // as decoded: 1, 3 or 4 components
    std::vector<uint8_t> row;  // B G R A
    RowScaler scaler;
};

void toBgra(const uint8_t* in, uint8_t* out, int width, int components, bool invertedCmyk) {
    for (int x = 0; x < width; ++x, out += 4) {
        if (components == 1) {
            out[0] = out[1] = out[2] = in[x];
        } else if (components == 3) {
            out[0] = in[x * 3 + 2];
            out[1] = in[x * 3 + 1];
            out[2] = in[x * 3];
        } else {
            // Adobe writes CMYK inverted (0 = full ink); plain CMYK has 255 = full ink.
            int c = in[x * 4], m = in[x * 4 + 1], y = in[x * 4 + 2], k = in[x * 4 + 3];
            if (!invertedCmyk) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            out[0] = uint8_t((y * k + 127) / 255);
            out[1] = uint8_t((m * k + 127) / 255);
            out[2] = uint8_t((c * k + 127) / 255);
        }
        out[3] = 255;
    }
}

// Runs under the caller's setjmp; owns nothing that needs destroying.
bool decodeBody(Decoder& d, const uint8_t* data, size_t size, int maxW, int maxH, ImageFit fit, Image& out) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        d.errors.error = "JPEG: no image";
        return false;
    }
    int dw = 0, dh = 0;
    if (!targetSize(cinfo.image_width, cinfo.image_height, maxW, maxH, fit, dw, dh, d.errors.error)) {
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // Let libjpeg do the first halvings itself; the scaler does the rest.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    for (unsigned denom = 8; denom > 1; denom /= 2) {
        if ((cinfo.image_width + denom - 1) / denom >= unsigned(dw) &&
            (cinfo.image_height + denom - 1) / denom >= unsigned(dh)) {
            cinfo.scale_denom = denom;
            break;
        }
    }
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    const int components = cinfo.output_components;
    if (w < dw || h < dh || (components != 1 && components != 3 && components != 4)) {
        d.errors.error = "JPEG: unexpected output layout";
        return false;
    }
    out.width = dw;
    out.height = dh;
    out.hasAlpha = false;
    out.pixels.assign(size_t(dw) * size_t(dh) * 4, 0);
    const bool scaled = w != dw || h != dh;
    d.line.assign(size_t(w) * size_t(components), 0);
    if (scaled) {
        d.row.assign(size_t(w) * 4, 0);
        d.scaler.start(w, h, dw, dh, out.pixels.data());
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW line = d.line.data();
        const int y = int(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, &line, 1) != 1 || d.errors.truncated) {
            d.errors.error = "JPEG: truncated data";
            return false;
        }
        uint8_t* target = scaled ? d.row.data() : out.pixels.data() + size_t(y) * size_t(w) * 4;
        toBgra(d.line.data(), target, w, components, cinfo.saw_Adobe_marker);
        if (scaled) {
            d.scaler.push(target);
        }
    }
    jpeg_finish_decompress(&cinfo);
    if (d.errors.truncated) {
        d.errors.error = "JPEG: truncated data";
        return false;
    }
    return true;
}

struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> line;
};

bool encodeBody(Encoder& e, const uint8_t* pixels, int width, int height, int stride, int quality) {
    jpeg_compress_struct& cinfo = e.cinfo;
    jpeg_mem_dest(&cinfo, &e.buffer, &e.size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    e.line.assign(size_t(width) * 3, 0);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = pixels + size_t(cinfo.next_scanline) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            e.line[size_t(x) * 3] = src[x * 4 + 2];
            e.line[size_t(x) * 3 + 1] = src[x * 4 + 1];
            e.line[size_t(x) * 3 + 2] = src[x * 4];
        }
        JSAMPROW line = e.line.data();
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

namespace {

// Runs body under a decompressor whose errors jump back here; the decompressor is gone afterwards.
template <class Body> bool withDecoder(Decoder& d, Body body) {
    installErrors(d.errors);
    d.cinfo.err = &d.errors.base;
    jpeg_create_decompress(&d.cinfo);
    volatile bool ok = false;
    if (setjmp(d.errors.jump) == 0) {
        ok = body();
    }
    jpeg_destroy_decompress(&d.cinfo);
    return ok;
}

} // namespace

bool readJpegHeader(const uint8_t* data, size_t size, ImageHeader& out) {
    Decoder d;
    return withDecoder(d, [&] {
        jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) {
            return false;
        }
        out.format = ImageFormat::Jpeg;
        out.width = int(d.cinfo.image_width);
        out.height = int(d.cinfo.image_height);
        out.hasAlpha = false;
        return true;
    });
}

bool decodeJpeg(const uint8_t* data, size_t size, int maxW, int maxH, ImageFit fit, Image& out,
                std::string& error) {
    Decoder d;
    const bool ok = withDecoder(d, [&] { return decodeBody(d, data, size, maxW, maxH, fit, out); });
    if (!ok) {
        error = d.errors.error.empty() ? "JPEG: cannot decode" : d.errors.error;
        out = Image();
    }
    return ok;
}

} // namespace platform::imaging

namespace platform {

bool encodeJpeg(const uint8_t* pixels, int width, int height, int stride, int quality,
                std::vector<uint8_t>& out) {
    out.clear();
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 65500 || height > 65500 ||
        stride < width * 4) {
        return false;
    }
    quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    imaging::Encoder e;
    imaging::installErrors(e.errors);
    e.cinfo.err = &e.errors.base;
    jpeg_create_compress(&e.cinfo);
    volatile bool ok = false;
    if (setjmp(e.errors.jump) == 0) {
        ok = imaging::encodeBody(e, pixels, width, height, stride, quality);
    }
    jpeg_destroy_compress(&e.cinfo);
    if (ok && e.buffer != nullptr) {
        out.assign(e.buffer, e.buffer + e.size);
    }
    std::free(e.buffer);
    return ok && !out.empty();
}

} // namespace platform
