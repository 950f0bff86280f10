// bench_frame: the engine's frame (texture budget step, clear, grid, tiles, entries, glFinish) for a full
// 480 x 800 view, first base tiles only, then base and traffic tiles, against a bare GLES2 program that
// draws the same textured quads with the same textures in the same run (blending only the traffic tiles,
// which have an alpha channel); then the frame rate the draw loop
// reaches at a tick of 45 per second. Prints the ratios (goal for the frame: at most 1.25), each from
// engine and bare batches taken in turn.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "Images.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/loop/DrawLoop.h"
#include "host/EngineHost.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/drawable/Drawables.h"
#include "map/gl/EglContext.h"
#include "map/layer/LayerRegistry.h"
#include "map/layer/MapDrawer.h"
#include "map/layer/TileLayer.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "platform/display.h"
#include "platform/win.h"
#include "standin/TileColor.h"

namespace {

constexpr int kWidth = 480, kHeight = 800;
// Just below fractional level 1.3 the level-1 tiles are 104 pixels: the most tiles one layer shows.
constexpr float kDenseScale = 0.409f;

EglContext* gEgl = nullptr;

struct Scene {
    float scale;
    bool traffic;
    std::vector<TileEntry*> entries; // retained
};

std::string tileBytes(bool overlay, int column, int row, int level) {
    using namespace kivo::standin;
    TileKind kind = overlay ? TileKind::Traffic : TileKind::Map;
    TileColor c = tileColor(kind, level + 2, column, row);
    Image image{128, 128, overlay ? 4 : 3, {}};
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            image.pixels.push_back(c.r);
            image.pixels.push_back(c.g);
            image.pixels.push_back(c.b);
            if (overlay) {
                image.pixels.push_back(tileAlpha(kind, y));
            }
        }
    }
    return encodePng(image);
}

// The view's tiles, decoded into textures, handed to the tile layer as a complete set.
Scene makeScene(float scale, bool traffic) {
    Scene s{scale, traffic, {}};
    MapViewpoint* v = MapCamera::instance()->displayed();
    v->setScale(scale);
    MapCamera::instance()->target()->assign(*v);
    TileRange r = computeVisibleTileRange(v);
    TileData* data = TileData::create();
    data->setComplete(true);
    for (int32_t row = r.firstRow; row < r.endRow; ++row) {
        for (int32_t column = r.firstColumn; column < r.endColumn; ++column) {
            for (int layer = 0; layer < (traffic ? 2 : 1); ++layer) {
                std::string png = tileBytes(layer == 1, column, row, v->getLevel());
                uint8_t* bytes = new uint8_t[png.size()];
                std::copy(png.begin(), png.end(), bytes);
                TileEntry* e = TileEntry::create();
                e->setInfo(TileInfo::create({column, row, v->getLevel()},
                                            layer ? kMapTypeTraffic : kMapTypeBase, 1));
                e->setImage(TileImage::create(BasicData::create(bytes, static_cast<int32_t>(png.size()))));
                e->image()->generateNow();
                e->retain();
                s.entries.push_back(e);
                data->add(e);
            }
        }
    }
    MapDrawer::instance()->tileLayer()->setTileData(data, LayerRegistry::instance()->baseSubType());
    return s;
}

void engineFrame() {
    MapDrawer::instance()->tileLayer()->onBeforeDraw();
    MapDrawer::instance()->drawFrame();
    glFinish();
}

// ---- the bare program -----------------------------------------------------------------------------------

GLuint gBareProgram = 0;

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

void makeBareProgram() {
    const char* vs = "attribute vec2 p; attribute vec2 t; varying vec2 v; uniform vec2 size;"
                     "void main() { v = t; gl_Position = vec4(p / size * 2.0 - 1.0, 0.0, 1.0); }";
    const char* fs = "precision mediump float; varying vec2 v; uniform sampler2D tex;"
                     "void main() { gl_FragColor = texture2D(tex, v); }";
    gBareProgram = glCreateProgram();
    glAttachShader(gBareProgram, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(gBareProgram, compile(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(gBareProgram, 0, "p");
    glBindAttribLocation(gBareProgram, 1, "t");
    glLinkProgram(gBareProgram);
}

// The same textures and rectangles the engine draws, one quad each.
void bareFrame(const Scene& s) {
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(gBareProgram);
    glUniform2f(glGetUniformLocation(gBareProgram, "size"), kWidth, kHeight);
    glClearColor(0.7f, 0.7f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    const MapViewpoint* v = MapCamera::instance()->displayed();
    for (TileEntry* e : s.entries) {
        // The same picture as the engine's: the traffic tiles blend over the base, the opaque base
        // tiles need not.
        if (e->info()->mapType() == kMapTypeTraffic) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        Rect r = e->screenRect(v);
        float p[] = {r.x(),
                     r.y(),
                     r.x() + r.width(),
                     r.y(),
                     r.x(),
                     r.y() + r.height(),
                     r.x() + r.width(),
                     r.y() + r.height()};
        static const float t[] = {0, 1, 1, 1, 0, 0, 1, 0};
        glBindTexture(GL_TEXTURE_2D, e->image()->drawable()->textureId());
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, p);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, t);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
    // The arrays point into this frame: left enabled, the engine's next draws would read them.
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glEnable(GL_BLEND); // as the engine keeps it
    glUseProgram(static_cast<GLuint>(previous));
}

// Milliseconds per frame of a and of b: batches of each in turn, so that both see the same load of a
// shared machine; the median batch of each.
std::pair<double, double> timeFramesSideBySide(const std::function<void()>& a,
                                               const std::function<void()>& b) {
    constexpr int kRounds = 40, kBatch = 5;
    auto batch = [](const std::function<void()>& frame) {
        frame();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            frame();
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
               kBatch;
    };
    std::vector<double> ta, tb;
    for (int round = 0; round < kRounds; ++round) {
        ta.push_back(batch(a));
        tb.push_back(batch(b));
    }
    auto median = [](std::vector<double>& t) {
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    };
    return {median(ta), median(tb)};
}

void BM_EngineFrameBase(benchmark::State& state) {
    Scene s = makeScene(1.0f, false);
    for (auto _ : state) {
        engineFrame();
    }
}
void BM_BareFrameBase(benchmark::State& state) {
    Scene s = makeScene(1.0f, false);
    for (auto _ : state) {
        bareFrame(s);
    }
}
BENCHMARK(BM_EngineFrameBase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFrameBase)->Unit(benchmark::kMillisecond);

bool setUp(int argc, char** argv) {
    std::vector<char*> args{argv[0], const_cast<char*>("--headless")};
    int n = static_cast<int>(args.size());
    platform::initDisplay(n, args.data());
    createGlobalAutoreleasePool();
    // The engine's parts as the map program plugs them; only the map core is set up (no views).
    enginehost::plugEngineParts();
    MapCorePlatformAbstraction* core = new MapCorePlatformAbstractionWin();
    MapCore::getInstance()->set(core);
    core->release();
    LayerRegistry::instance()->setDefault();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"BENCH_FRAME";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"BENCH_FRAME", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
    gEgl = EglContext::create();
    gEgl->retain();
    if (!gEgl->init(window, GetDC(window))) {
        return false;
    }
    gEgl->makeCurrent(true);
    MapViewManager::getInstance()->init(kWidth, kHeight);
    makeBareProgram();
    return true;
}

// Draw-loop frames per second at a steady tick of 45 per second (real clock).
double drawRateAt45() {
    class Counter : public MapViewManagerListener {
    public:
        int frames = 0;
        void onFrameDrawn() override { ++frames; }
    };
    Counter* counter = new Counter();
    MapViewManager::getInstance()->addFrameListener(counter);
    DrawLoop::getInstance()->registerAll();
    const auto period = std::chrono::microseconds(1000000 / 45);
    auto next = std::chrono::steady_clock::now();
    const int ticks = 135; // three seconds
    for (int i = 0; i < ticks; ++i) {
        next += period;
        std::this_thread::sleep_until(next);
        DrawLoop::getInstance()->tick();
    }
    double rate = counter->frames / 3.0;
    MapViewManager::getInstance()->removeFrameListener(counter);
    counter->release();
    return rate;
}

} // namespace

int main(int argc, char** argv) {
    if (!setUp(argc, argv)) {
        std::fprintf(stderr, "bench_frame: no EGL context\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The ratios, each pair measured back to back on the same textures.
    struct Case {
        const char* name;
        float scale;
        bool traffic;
    } cases[] = {{"base tiles (start view)", 1.0f, false},
                 {"base tiles (densest view)", kDenseScale, false},
                 {"base + traffic tiles (densest view)", kDenseScale, true}};
    for (const Case& c : cases) {
        Scene s = makeScene(c.scale, c.traffic);
        auto [engine, bare] = timeFramesSideBySide(engineFrame, [&s] { bareFrame(s); });
        std::printf("frame %-36s %3zu quads: engine %.3f ms, bare GLES2 %.3f ms, ratio %.2f (goal <= 1.25)\n",
                    c.name, s.entries.size(), engine, bare, engine / bare);
        for (TileEntry* e : s.entries) {
            e->release();
        }
    }
    makeScene(1.0f, false);
    double rate = drawRateAt45();
    std::printf("draw rate at a tick of 45/s: %.1f frames/s (ratio %.2f of the tick rate)\n", rate,
                rate / 45.0);
    benchmark::Shutdown();
    return 0;
}
