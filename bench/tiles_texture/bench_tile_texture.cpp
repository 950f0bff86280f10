// Tile texture generation (decode into the texture layout, then the GL upload) of 128 x 128 PNG and JPEG
// tiles, against libpng's and libjpeg's own decode of the same bytes, on a Mesa pbuffer context.
//   bench_tile_texture [benchmark options]
// prints the ratios generation / library decode and how many tiles one frame's text-generation budget
// admits (the first always, more within 0.01 s of it).
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "map/drawable/Drawables.h"
#include "map/image/WinDrawableBuilder.h"
#include "platform/imaging.h"

namespace {

constexpr int kTile = 128;
constexpr double kBudgetAfterFirst = 0.01;

std::vector<uint8_t> gPng;
std::vector<uint8_t> gJpeg;

// A map-like tile: land, a river, roads and blocks (32-bit B G R A).
std::vector<uint8_t> tilePixels() {
    std::vector<uint8_t> px(kTile * kTile * 4);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            uint8_t* p = &px[(y * kTile + x) * 4];
            int r = 236, g = 232, b = 222;
            if (std::abs(y - 40 - static_cast<int>(12 * std::sin(x / 14.0))) < 6) {
                r = 160, g = 200, b = 240;
            } else if (x % 37 < 4 || y % 43 < 3) {
                r = g = b = 255;
            } else if ((x / 9 + y / 7) % 5 == 0) {
                r = 214, g = 208, b = 198;
            }
            p[0] = static_cast<uint8_t>(b);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(r);
            p[3] = 255;
        }
    }
    return px;
}

bool openContext() {
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        return false;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (!eglInitialize(display, nullptr, nullptr)) {
        return false;
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        return false;
    }
    const EGLint size[] = {EGL_WIDTH, 64, EGL_HEIGHT, 64, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

// The engine's road: a builder decodes the bytes, a texture drawable uploads them.
void generate(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        AutoreleasePoolScope pool;
        uint8_t* copy = new uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), copy);
        WinDrawableBuilder* builder = WinDrawableBuilder::create();
        builder->setBytes(BasicData::create(copy, static_cast<int32_t>(bytes.size())));
        TextureImageDrawable* drawable = TextureImageDrawable::create();
        if (!builder->build(drawable)) {
            state.SkipWithError("build failed");
            return;
        }
        glFinish();
    }
}

void pngDecode(benchmark::State& state) {
    std::vector<uint8_t> out(kTile * kTile * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, gPng.data(), gPng.size());
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void jpegDecode(benchmark::State& state) {
    std::vector<uint8_t> out(kTile * kTile * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, gJpeg.data(), static_cast<unsigned long>(gJpeg.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = out.data() + info.output_scanline * info.output_width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e-9; // default unit: ns
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!openContext()) {
        std::fprintf(stderr, "bench_tile_texture: no EGL context\n");
        return 1;
    }
    std::vector<uint8_t> pixels = tilePixels();
    platform::encodePng(pixels.data(), kTile, kTile, kTile * 4, gPng);
    platform::encodeJpeg(pixels.data(), kTile, kTile, kTile * 4, 85, gJpeg);
    benchmark::RegisterBenchmark("tile_texture/png", generate, gPng);
    benchmark::RegisterBenchmark("libpng_decode/png", pngDecode);
    benchmark::RegisterBenchmark("tile_texture/jpeg", generate, gJpeg);
    benchmark::RegisterBenchmark("libjpeg_decode/jpeg", jpegDecode);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* kinds[2][3] = {{"png", "tile_texture/png", "libpng_decode/png"},
                               {"jpeg", "tile_texture/jpeg", "libjpeg_decode/jpeg"}};
    for (auto& kind : kinds) {
        auto generation = reporter.seconds.find(kind[1]);
        auto baseline = reporter.seconds.find(kind[2]);
        if (generation == reporter.seconds.end() || baseline == reporter.seconds.end() ||
            baseline->second <= 0) {
            continue;
        }
        int perFrame = 1 + static_cast<int>(std::floor(kBudgetAfterFirst / generation->second));
        std::printf("%s 128x128 tile: generation %.3f ms, library decode %.3f ms, ratio %.2f; "
                    "tiles per frame budget: %d\n",
                    kind[0], generation->second * 1e3, baseline->second * 1e3,
                    generation->second / baseline->second, perFrame);
    }
    benchmark::Shutdown();
    return 0;
}
