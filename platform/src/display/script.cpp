// The script player: one command a line, played through the real hit-testing whenever the UI thread has
// nothing left to do.
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "internal.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "platform/win.h"

namespace platform {

namespace {

struct Step {
    enum Kind {
        Tap,
        Drag,
        LongPress,
        Press,
        Release,
        Type,
        Key,
        Command,
        Wait,
        Idle,
        Still,
        Shot,
        Quit
    } kind;
    int v[5] = {};
    std::wstring text;
    std::string name;
};

struct Player {
    std::vector<Step> steps;
    size_t next = 0;
    int phase = 0;         // progress within the current step (drag moves, tap release)
    uint64_t resumeAt = 0; // the current step waits for this time
    uint64_t phaseStart = 0;
    bool loaded = false;
    // A wait until the program settles: since when it has been quiet, how often it was found so, and the
    // screen it showed.
    uint64_t quietSince = 0;
    int quietLooks = 0;
    uint64_t screenSerial = 0;
    uint64_t screenHash = 0;
};

// Settled means quiet for this long and this many looks in a row: longer than the one-second timers that
// the screens set off themselves (a message box shown again after it lost the front, a stream asked for)
// and long enough for an answer handed over between threads to have been drawn; the looks keep a stalled
// process, which looks seldom, from taking a pause for quiet.
constexpr uint64_t kSettleMs = 1200;
constexpr int kSettleLooks = 10;
constexpr uint32_t kLookIntervalMs = 20;
// The cap of a wait for quiet when the script gives none.
constexpr int kDefaultSettleCapMs = 60000;

bool (*gBusyProbe)() = nullptr;

uint64_t hashOf(const ScreenImage& image) {
    uint64_t h = 1469598103934665603ULL; // FNV-1a
    for (uint32_t p : image.pixels) {
        h = (h ^ p) * 1099511628211ULL;
    }
    return h;
}

// One look for "idle" (outside work, the program's probe and the screen) or "still" (the screen alone):
// true once the program has been quiet long enough.
bool settled(Player& p, bool screenOnly, uint64_t now) {
    bool quiet = screenOnly || (outsideWorkUnderWay() == 0 && !(gBusyProbe && gBusyProbe()));
    const uint64_t serial = screenSerial();
    if (serial != p.screenSerial) {
        p.screenSerial = serial;
        const uint64_t hash = hashOf(captureScreen());
        quiet = quiet && hash == p.screenHash;
        p.screenHash = hash;
    }
    if (!quiet) {
        p.quietSince = now;
        p.quietLooks = 0;
        return false;
    }
    ++p.quietLooks;
    return p.quietLooks >= kSettleLooks && now - p.quietSince >= kSettleMs;
}

Player& player() {
    static Player p;
    return p;
}

const struct {
    const char* name;
    UINT vk;
} kKeys[] = {{"F1", VK_F1},         {"F2", VK_F2},        {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},
             {"ESCAPE", VK_ESCAPE}, {"BACK", VK_BACK},    {"DELETE", VK_DELETE}, {"TAB", VK_TAB},
             {"SPACE", VK_SPACE},   {"LEFT", VK_LEFT},    {"RIGHT", VK_RIGHT},   {"UP", VK_UP},
             {"DOWN", VK_DOWN},     {"SOFT1", VK_TSOFT1}, {"SOFT2", VK_TSOFT2}};

bool keyCode(std::string name, UINT& vk) {
    for (char& c : name) {
        c = (char)std::toupper((unsigned char)c);
    }
    for (const auto& k : kKeys) {
        if (name == k.name) {
            vk = k.vk;
            return true;
        }
    }
    if (name.size() == 1 && (std::isalnum((unsigned char)name[0]))) {
        vk = (UINT)(unsigned char)name[0];
        return true;
    }
    return false;
}

bool parseInts(std::istringstream& in, int* out, int count) {
    for (int i = 0; i < count; ++i) {
        if (!(in >> out[i])) {
            return false;
        }
    }
    std::string extra;
    return !(in >> extra);
}

} // namespace

bool loadScript(const std::string& text, std::string* error) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream in(line);
        std::string verb;
        if (!(in >> verb) || verb[0] == '#') {
            continue;
        }
        Step s{};
        bool ok = true;
        if (verb == "tap") {
            s.kind = Step::Tap;
            ok = parseInts(in, s.v, 2);
        } else if (verb == "drag") {
            s.kind = Step::Drag;
            ok = parseInts(in, s.v, 5) && s.v[4] >= 0;
        } else if (verb == "longpress") {
            // X Y, and how long to hold (past the map's long-press threshold unless given).
            s.kind = Step::LongPress;
            std::vector<int> values;
            for (int v = 0; in >> v;) {
                values.push_back(v);
            }
            ok = in.eof() && (values.size() == 2 || values.size() == 3);
            for (size_t i = 0; ok && i < values.size(); ++i) {
                s.v[i] = values[i];
            }
            s.v[2] = ok && values.size() == 3 ? values[2] : kScriptLongPressMs;
            ok = ok && s.v[2] >= 0;
        } else if (verb == "press" || verb == "release") {
            // The stylus down (and left there) or up, for a look at what a press shows.
            s.kind = verb == "press" ? Step::Press : Step::Release;
            ok = parseInts(in, s.v, 2);
        } else if (verb == "wait") {
            s.kind = Step::Wait;
            ok = parseInts(in, s.v, 1) && s.v[0] >= 0;
        } else if (verb == "idle" || verb == "still") {
            // Until the program has settled ("still": until the screen alone has), at most MS.
            s.kind = verb == "idle" ? Step::Idle : Step::Still;
            std::string extra;
            s.v[0] = kDefaultSettleCapMs;
            ok = (in >> std::ws, in.eof()) || ((in >> s.v[0]) && s.v[0] >= 0 && !(in >> extra));
        } else if (verb == "type") {
            s.kind = Step::Type;
            std::string rest;
            std::getline(in, rest);
            if (!rest.empty() && rest[0] == ' ') {
                rest.erase(0, 1);
            }
            s.text = fromUtf8(rest);
        } else if (verb == "key") {
            s.kind = Step::Key;
            std::string name;
            UINT vk = 0;
            ok = (in >> name) && keyCode(name, vk);
            s.v[0] = (int)vk;
        } else if (verb == "command") {
            // A menu command to the foreground window, for screens whose menu is not in the program yet.
            s.kind = Step::Command;
            ok = parseInts(in, s.v, 1) && s.v[0] > 0 && s.v[0] <= 0xFFFF;
        } else if (verb == "shot") {
            s.kind = Step::Shot;
            ok = (bool)(in >> s.name);
        } else if (verb == "quit") {
            s.kind = Step::Quit;
        } else {
            ok = false;
        }
        if (!ok) {
            if (error) {
                *error = "script line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            }
            return false;
        }
        steps.push_back(std::move(s));
    }
    Player& p = player();
    p = Player{};
    p.steps = std::move(steps);
    p.loaded = true;
    return true;
}

void setBusyProbe(bool (*probe)()) {
    gBusyProbe = probe;
}

bool scriptFinished() {
    Player& p = player();
    return !p.loaded || p.next >= p.steps.size();
}

namespace display {

bool scriptLoaded() {
    return player().loaded;
}

uint32_t scriptStep() {
    Player& p = player();
    if (!p.loaded || p.next >= p.steps.size()) {
        return UINT32_MAX;
    }
    uint64_t now = monotonicMs();
    if (p.resumeAt > now) {
        return (uint32_t)(p.resumeAt - now);
    }
    const Step& s = p.steps[p.next];
    auto done = [&] {
        ++p.next;
        p.phase = 0;
        p.resumeAt = 0;
    };
    switch (s.kind) {
    case Step::Tap:
        // Press now, release once the press has been handled.
        if (p.phase == 0) {
            injectPointer(Pointer::Down, s.v[0], s.v[1]);
            p.phase = 1;
        } else {
            injectPointer(Pointer::Up, s.v[0], s.v[1]);
            done();
        }
        return 0;
    case Step::Drag: {
        const int frameMs = 16;
        int frames = s.v[4] / frameMs;
        if (p.phase == 0) {
            injectPointer(Pointer::Down, s.v[0], s.v[1]);
            p.phaseStart = now;
        } else if (p.phase <= frames) {
            int x = s.v[0] + (s.v[2] - s.v[0]) * p.phase / frames;
            int y = s.v[1] + (s.v[3] - s.v[1]) * p.phase / frames;
            injectPointer(Pointer::Move, x, y);
        } else {
            injectPointer(Pointer::Move, s.v[2], s.v[3]);
            injectPointer(Pointer::Up, s.v[2], s.v[3]);
            done();
            return 0;
        }
        ++p.phase;
        p.resumeAt = p.phaseStart + (uint64_t)p.phase * frameMs;
        return frameMs;
    }
    case Step::LongPress:
        // The stylus rests where it went down; the program's frames see the hold while it lasts.
        if (p.phase == 0) {
            injectPointer(Pointer::Down, s.v[0], s.v[1]);
            p.phase = 1;
            p.resumeAt = now + (uint64_t)s.v[2];
            return (uint32_t)s.v[2];
        }
        injectPointer(Pointer::Up, s.v[0], s.v[1]);
        done();
        return 0;
    case Step::Press:
    case Step::Release:
        injectPointer(s.kind == Step::Press ? Pointer::Down : Pointer::Up, s.v[0], s.v[1]);
        done();
        return 0;
    case Step::Idle:
    case Step::Still:
        if (p.phase == 0) {
            p.phase = 1;
            p.phaseStart = p.quietSince = now;
            p.quietLooks = 0;
            p.screenSerial = 0;
        }
        if (settled(p, s.kind == Step::Still, now)) {
            done();
            return 0;
        }
        if (now - p.phaseStart >= (uint64_t)s.v[0]) {
            consoleWrite("WARN  script: the program did not settle within " + std::to_string(s.v[0]) +
                         " ms; going on\n");
            done();
            return 0;
        }
        return kLookIntervalMs;
    case Step::Type:
        injectCommit(s.text);
        done();
        return 0;
    case Step::Key:
        injectKey((UINT)s.v[0], true);
        injectKey((UINT)s.v[0], false);
        done();
        return 0;
    case Step::Command:
        PostMessageW(GetForegroundWindow(), WM_COMMAND, (WPARAM)s.v[0], 0);
        done();
        return 0;
    case Step::Wait:
        if (p.phase == 0) {
            p.phase = 1;
            p.resumeAt = now + (uint64_t)s.v[0];
            return (uint32_t)s.v[0];
        }
        done();
        return 0;
    case Step::Shot:
        if (!writePng(captureScreen(), s.name)) {
            consoleWrite("ERROR script: cannot write " + s.name + "\n");
        }
        done();
        return 0;
    case Step::Quit:
        PostQuitMessage(0);
        done();
        return 0;
    }
    return 0;
}

} // namespace display

} // namespace platform
