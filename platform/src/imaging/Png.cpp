// PNG through libpng: every colour type into B G R A, errors by longjmp back to the decode call.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "ImagingInternal.h"

namespace platform::imaging {

namespace {

// Reads and writes PNG in memory: a header probe that walks the raw bytes, a decoder and an
// encoder. Decoding pulls bytes through a PngReader shared by the read and error callbacks, has
// libpng turn each row into four bytes per pixel, and puts the rows straight into the image or
// through a scaler. Encoding hands libpng pointers to the caller's rows and appends the output to
// a vector. A libpng error jumps back to the setjmp in decodePng or encodePng, which then frees
// the libpng structures and empties the output.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// State of one decode. libpng keeps its address as both the error pointer and the read pointer, so
// it must not move before png_destroy_read_struct.
struct PngReader {
    const uint8_t* data;
    size_t size;
    // Stays at or below size, so size - pos in onRead cannot wrap.
    size_t pos;
    std::string error;
    // Kept here rather than on the decoding frame: a longjmp skips that frame's destructors.
    std::vector<uint8_t> row;
    std::vector<uint8_t> full;
    // Borrowed pointers into out.pixels or full; neither may be resized while they are in use.
    std::vector<png_bytep> rows;
    RowScaler scaler;
};

// libpng forbids an error handler to return, so the text is copied to the reader first and the
// jump comes last.
void onError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    r->error = std::string("PNG: ") + (message ? message : "error");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // Compares with what is left, since pos + length could overflow: at pos 90 of 100 bytes a
    // request for 12 fails. png_error does not return, so the copy is not reached.
    if (length > r->size - r->pos) {
        png_error(png, "truncated data");
    }
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

// Runs under the caller's setjmp; owns nothing that needs destroying.
bool decodeBody(png_structp png, png_infop info, PngReader& r, int maxW, int maxH, ImageFit fit, Image& out) {
    png_set_read_fn(png, &r, onRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    int dw = 0, dh = 0;
    if (!targetSize(w, h, maxW, maxH, fit, dw, dh, r.error)) {
        return false;
    }
    // Known by now because png_read_info has read all chunks before the first IDAT.
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out.hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || trns;

    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (trns) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_scale_16(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Pictures without alpha get an opaque fourth byte; with alpha present a filler would make a
    // fifth.
    if (!out.hasAlpha) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // All the row pointers and buffers below assume w * 4 bytes, so another layout must stop here
    // before libpng writes a row.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        r.error = "PNG: unexpected row layout";
        return false;
    }

    const bool scaled = dw != int(w) || dh != int(h);
    if (scaled && passes > 1) {
        // Interlaced passes need the whole picture; only pictures within the layer's caps get that far.
        int fw = 0, fh = 0;
        if (!targetSize(w, h, 0, 0, ImageFit::Refuse, fw, fh, r.error)) {
            return false;
        }
    }
    out.width = dw;
    out.height = dh;
    out.pixels.assign(size_t(dw) * size_t(dh) * 4, 0);

    if (!scaled) {
        r.rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) {
            r.rows[y] = out.pixels.data() + size_t(y) * w * 4;
        }
        png_read_image(png, r.rows.data());
    } else if (passes > 1) {
        r.full.assign(size_t(w) * h * 4, 0);
        r.rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) {
            r.rows[y] = r.full.data() + size_t(y) * w * 4;
        }
        png_read_image(png, r.rows.data());
        // The scaler takes rows from top to bottom, and interlaced rows are final after the last
        // pass, so it starts once png_read_image is done.
        r.scaler.start(int(w), int(h), dw, dh, out.pixels.data());
        for (png_uint_32 y = 0; y < h; ++y) {
            r.scaler.push(r.rows[y]);
        }
    } else {
        r.row.assign(size_t(w) * 4, 0);
        r.scaler.start(int(w), int(h), dw, dh, out.pixels.data());
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, r.row.data(), nullptr);
            r.scaler.push(r.row.data());
        }
    }
    // Reads on to IEND, so data cut off after the pixels still fails the decode.
    png_read_end(png, nullptr);
    return true;
}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void onFlush(png_structp) {}

struct PngWriter {
    std::string error;
    std::vector<png_const_bytep> rows;
};

void onWriteError(png_structp png, png_const_charp message) {
    auto* w = static_cast<PngWriter*>(png_get_error_ptr(png));
    w->error = message ? message : "error";
    png_longjmp(png, 1);
}

} // namespace

bool readPngHeader(const uint8_t* data, size_t size, ImageHeader& out) {
    // Signature, then IHDR first; the chunks before the image data say whether tRNS is given.
    if (size < 8 + 8 + 13 || std::memcmp(data + 12, "IHDR", 4) != 0 || be32(data + 8) != 13) {
        return false;
    }
    const uint8_t* ihdr = data + 16;
    uint32_t w = be32(ihdr), h = be32(ihdr + 4);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
        return false;
    }
    // Bit 4 of the colour type marks an alpha channel: types 4 and 6 have it.
    const uint8_t colour = ihdr[9];
    bool alpha = (colour & 4) != 0;
    for (size_t pos = 8; pos + 8 <= size && !alpha;) {
        uint32_t length = be32(data + pos);
        if (std::memcmp(data + pos + 4, "tRNS", 4) == 0) {
            alpha = true;
        }
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0 || length > size) {
            break;
        }
        // Twelve is length, type and CRC at four bytes each: from 8, the 13 bytes of IHDR lead to
        // 33.
        pos += size_t(length) + 12;
    }
    out.format = ImageFormat::Png;
    out.width = int(w);
    out.height = int(h);
    out.hasAlpha = alpha;
    return true;
}

bool decodePng(const uint8_t* data, size_t size, int maxW, int maxH, ImageFit fit, Image& out,
               std::string& error) {
    PngReader reader{data, size, 0, {}, {}, {}, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    if (png == nullptr) {
        error = "PNG: out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Changed after setjmp, so without volatile its value would be indeterminate after a longjmp.
    volatile bool ok = false;
    if (info != nullptr) {
        if (setjmp(png_jmpbuf(png)) == 0) {
            ok = decodeBody(png, info, reader, maxW, maxH, fit, out);
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        error = reader.error.empty() ? "PNG: cannot decode" : reader.error;
        out = Image();
    }
    return ok;
}

} // namespace platform::imaging

namespace platform {

bool encodePng(const uint8_t* pixels, int width, int height, int stride, std::vector<uint8_t>& out,
               bool opaque) {
    out.clear();
    // The stride counts bytes and may exceed width * 4; the row pointers then skip the padding.
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4 || width > kMaxImageSide ||
        height > kMaxImageSide) {
        return false;
    }
    imaging::PngWriter writer;
    writer.rows.resize(size_t(height));
    for (int y = 0; y < height; ++y) {
        writer.rows[size_t(y)] = pixels + size_t(y) * size_t(stride);
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, imaging::onWriteError, imaging::onWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    volatile bool ok = false;
    // After an error setjmp returns a second time with 1, the block is skipped and ok stays false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, imaging::onWrite, imaging::onFlush);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        if (opaque) {
            png_set_filler(png, 0, PNG_FILLER_AFTER); // the fourth byte of each pixel is not written
        }
        png_write_image(png, const_cast<png_bytepp>(writer.rows.data()));
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) {
        // onWrite may already have appended part of a file.
        out.clear();
    }
    return ok;
}

} // namespace platform
