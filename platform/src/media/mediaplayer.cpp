// The media player on GStreamer: playbin decodes into an appsink whose frames the video window draws; the
// bus and the player's own reports reach the UI thread as messages to the video window, in order.
#include "platform/mediaplayer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/kernel.h"

#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace {

const wchar_t* const kVideoClass = L"KivoMediaPlayerVideo";
constexpr UINT kEventMessage = WM_APP + 0x310; // a queued report is due
constexpr UINT kFrameMessage = WM_APP + 0x311; // a new frame arrived
constexpr UINT kBusMessage = WM_APP + 0x312;   // the pipeline's bus has messages
// Both ids stay 0 until AtlAxWinInit registers them; 0 is also WM_NULL, so AtlAxGetControl tests
// for it before sending.
UINT gGetHostMessage = 0;
UINT gGetControlMessage = 0;

// The static local runs gst_init_check once and keeps the answer, a failure included: later
// players then fail in init without another try.
bool gstreamerReady() {
    static const bool ready = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error) {
            g_error_free(error);
        }
        return ok;
    }();
    return ready;
}

// GStreamer's threads enter through onBus and onSample, which store a frame or post a message to
// the video window. The window's thread does the rest: it pops the bus, changes the play state,
// runs the queued reports and paints. So _frameLock guards _frame and its size, _framePosted is
// atomic, and fields such as _state, _wantPlaying and _buffering have no lock and must stay on the
// window's thread.
class GstMediaPlayer final : public MediaPlayer {
public:
    GstMediaPlayer() = default;
    // The pipeline goes first, as its threads call back into this object. setOpening(false) then
    // ends outside work still begun, so a player deleted while opening leaves no begin without its
    // end.
    ~GstMediaPlayer() override {
        release();
        setOpening(false);
    }

    // On failure, whatever was made so far stays in the fields, and release() gives it back from
    // the destructor.
    bool init(HWND video) {
        _video = video;
        if (!gstreamerReady()) {
            return false;
        }
        _playbin = gst_element_factory_make("playbin", nullptr);
        _sink = gst_element_factory_make("appsink", nullptr);
        if (!_playbin || !_sink) {
            return false;
        }
        // The factory returns a floating reference; sinking it makes it ours, to be dropped by the
        // unref in release().
        gst_object_ref_sink(_playbin);
        // Pinning the format to BGRx gives four bytes a pixel in the order a 32-bit DIB uses, so
        // paint() copies without converting.
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
        gst_app_sink_set_caps(GST_APP_SINK(_sink), caps);
        gst_caps_unref(caps);
        // At most two frames wait in the sink, and an old one is dropped for a newer one, so a
        // slow reader does not hold up decoding.
        gst_app_sink_set_max_buffers(GST_APP_SINK(_sink), 2);
        gst_app_sink_set_drop(GST_APP_SINK(_sink), TRUE);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &GstMediaPlayer::onSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(_sink), &callbacks, this, nullptr);
        g_object_set(_playbin, "video-sink", _sink, nullptr); // playbin takes the sink
        // The sink now belongs to playbin; a pointer kept here would make release() drop a
        // reference it does not own.
        _sink = nullptr;
        // No sound device on the handset's stand-in: audio goes nowhere.
        if (GstElement* quiet = gst_element_factory_make("fakesink", nullptr)) {
            g_object_set(_playbin, "audio-sink", quiet, nullptr);
        }
        GstBus* bus = gst_element_get_bus(_playbin);
        gst_bus_set_sync_handler(bus, &GstMediaPlayer::onBus, this, nullptr);
        gst_object_unref(bus);
        return true;
    }

    bool putUrl(const std::wstring& url) override {
        if (!_playbin || url.empty()) {
            return false;
        }
        std::string uri = platform::toUtf8(url);
        if (!gst_uri_is_valid(uri.c_str())) {
            return false;
        }
        // The old stream is shut down before the bus is drained, so none of its late messages is
        // taken for one of the new stream. Playback itself starts in play().
        gst_element_set_state(_playbin, GST_STATE_NULL);
        drainBus();
        g_object_set(_playbin, "uri", uri.c_str(), nullptr);
        _opened = false;
        _buffering = false;
        _frames = 0;
        updateOpening();
        queue([this] { report([](MediaPlayerEvents* e) { e->OpenStateChange(wmposMediaConnecting); }); });
        return true;
    }

    void play() override {
        if (_playbin) {
            // The wish is kept apart from the pipeline's real state, because buffering pauses the
            // pipeline and handle() needs to know whether to resume it.
            _wantPlaying = true;
            gst_element_set_state(_playbin, GST_STATE_PLAYING);
            updateOpening();
        }
    }

    void stop() override {
        if (!_playbin) {
            return;
        }
        _wantPlaying = false;
        // READY ends the streaming but keeps the uri, so a later play() starts the same media from
        // its beginning.
        gst_element_set_state(_playbin, GST_STATE_READY);
        setPlayState(wmppsStopped);
        updateOpening();
    }

    void close() override {
        if (!_playbin) {
            return;
        }
        _wantPlaying = false;
        gst_element_set_state(_playbin, GST_STATE_NULL);
        drainBus();
        updateOpening();
    }

    void putUiMode(const std::wstring&) override {}
    void putStretchToFit(bool stretch) override { _stretch = stretch; }

    bool advise(MediaPlayerEvents* events, DWORD* cookie) override {
        // There is room for one listener: a second is refused until unadvise(), which is why the
        // cookie can be a constant.
        if (!events || _events) {
            return false;
        }
        _events = events;
        if (cookie) {
            *cookie = 1;
        }
        return true;
    }
    void unadvise(DWORD) override { _events = nullptr; }
    long playState() const override { return _state; }
    int framesShown() const override { return _frames; }

    // The video window's messages.
    void onEventMessage() {
        // Runs one report per message, as queue() posts one message for each entry. The entry is
        // moved out and the lock released before it runs: a handler may call stop() or putUrl(),
        // which queue again and would deadlock on the non-recursive mutex.
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> lock(_queueLock);
            if (_queue.empty()) {
                return;
            }
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        next();
    }

    void onBusMessage() {
        if (!_playbin) {
            return;
        }
        GstBus* bus = gst_element_get_bus(_playbin);
        // Empties the bus in one go; window messages posted for entries taken here simply find
        // nothing left.
        while (GstMessage* message = gst_bus_pop(bus)) {
            handle(message);
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        updateOpening();
    }

    void onFrameMessage() {
        // Cleared so that the next frame posts a message again; left set, it would silence
        // onSample for good.
        _framePosted = false;
        InvalidateRect(_video, nullptr, FALSE);
    }

    void paint(HDC dc) {
        RECT client;
        GetClientRect(_video, &client);
        // onSample waits while this is held, so nothing below may change the pipeline's state:
        // such a change can wait for the streaming thread, which would be waiting for this lock.
        std::lock_guard<std::mutex> lock(_frameLock);
        if (_frame.empty() || _frameWidth <= 0 || _frameHeight <= 0) {
            HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
            FillRect(dc, &client, black);
            DeleteObject(black);
            return;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = _frameWidth;
        // A negative height makes the DIB top-down, the row order of _frame. Rows of 32-bit pixels
        // need no padding (3 pixels are 12 bytes), so a single memcpy fits exactly.
        info.bmiHeader.biHeight = -_frameHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) {
            return;
        }
        std::memcpy(bits, _frame.data(), _frame.size());
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (_stretch) {
            StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, _frameWidth, _frameHeight,
                       SRCCOPY);
        } else {
            BitBlt(dc, 0, 0, _frameWidth, _frameHeight, memory, 0, 0, SRCCOPY);
        }
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
        // Counts paints that drew a picture, repaints of the same frame included. The step from 0
        // to 1 is what ends the opening.
        ++_frames;
        updateOpening();
    }

    // Reported directly from within the window message, not through the queue. The macros keep the
    // sign of the coordinates.
    void click(LPARAM lParam) {
        const long x = GET_X_LPARAM(lParam);
        const long y = GET_Y_LPARAM(lParam);
        report([&](MediaPlayerEvents* e) { e->Click(1, 0, x, y); });
    }

private:
    // From the wish to play to the first frame shown, or to the end of that wish, the stream is opening:
    // work under way that a scripted run waits for.
    void updateOpening() { setOpening(_wantPlaying && _frames == 0); }
    // Acts on changes only, so begin and end pair up however often updateOpening() runs: play()
    // begins, a second play() does nothing, the first painted frame ends.
    void setOpening(bool opening) {
        if (opening != _opening) {
            _opening = opening;
            opening ? platform::beginOutsideWork() : platform::endOutsideWork();
        }
    }

    // The listener is looked up when the report runs, not when it is queued; after unadvise()
    // pending reports go nowhere.
    template <class F> void report(F f) {
        if (_events) {
            f(_events);
        }
    }

    // Reports leave the caller's call first, as the player's events do.
    void queue(std::function<void()> event) {
        {
            std::lock_guard<std::mutex> lock(_queueLock);
            _queue.push_back(std::move(event));
        }
        PostMessageW(_video, kEventMessage, 0, 0);
    }

    // The new state is visible through playState() at once, while the listener hears of it later
    // from the queue. Setting the same state again reports nothing.
    void setPlayState(long state) {
        if (_state == state) {
            return;
        }
        _state = state;
        queue([this, state] { report([state](MediaPlayerEvents* e) { e->PlayStateChange(state); }); });
    }

    void handle(GstMessage* message) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            // The pipeline can post this more than once for one stream, for instance after a
            // pause; _opened limits the report to one per putUrl().
            if (!_opened) {
                _opened = true;
                queue([this] { report([](MediaPlayerEvents* e) { e->OpenStateChange(wmposMediaOpen); }); });
            }
            break;
        case GST_MESSAGE_STATE_CHANGED:
            // Elements inside the playbin post state changes of their own; only the playbin's
            // count as the player's.
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(_playbin)) {
                GstState before, after, pending;
                gst_message_parse_state_changed(message, &before, &after, &pending);
                if (after == GST_STATE_PLAYING) {
                    setPlayState(wmppsPlaying);
                }
            }
            break;
        case GST_MESSAGE_BUFFERING: {
            gint percent = 100;
            gst_message_parse_buffering(message, &percent);
            // Only the two crossings matter. With 40, 70, 100 percent, 40 reports buffering and
            // pauses, 70 is ignored as _buffering is set, and 100 reports the end and resumes if
            // playing is still wanted.
            if (percent < 100 && !_buffering) {
                _buffering = true;
                setPlayState(wmppsBuffering);
                queue([this] { report([](MediaPlayerEvents* e) { e->Buffering(true); }); });
                gst_element_set_state(_playbin, GST_STATE_PAUSED);
            } else if (percent >= 100 && _buffering) {
                _buffering = false;
                queue([this] { report([](MediaPlayerEvents* e) { e->Buffering(false); }); });
                if (_wantPlaying) {
                    gst_element_set_state(_playbin, GST_STATE_PLAYING);
                }
            }
            break;
        }
        case GST_MESSAGE_EOS:
            gst_element_set_state(_playbin, GST_STATE_READY);
            _wantPlaying = false;
            setPlayState(wmppsStopped);
            break;
        case GST_MESSAGE_ERROR:
            gst_element_set_state(_playbin, GST_STATE_NULL);
            _wantPlaying = false;
            // Set directly, not through setPlayState(), so the listener gets MediaError without a
            // PlayStateChange. A later change to playing differs from this value and is reported.
            _state = wmppsUndefined;
            queue([this] { report([](MediaPlayerEvents* e) { e->MediaError(); }); });
            break;
        default:
            break;
        }
    }

    // Turning flushing on drops the waiting messages; turning it off again is needed, or the bus
    // would discard those of the next stream too.
    void drainBus() {
        GstBus* bus = gst_element_get_bus(_playbin);
        gst_bus_set_flushing(bus, TRUE);
        gst_bus_set_flushing(bus, FALSE);
        gst_object_unref(bus);
    }

    // Runs on whichever thread posted the message, so it reads nothing of the player but _video.
    // GST_BUS_PASS leaves the message for onBusMessage() to pop.
    static GstBusSyncReply onBus(GstBus*, GstMessage* message, gpointer self) {
        // A streaming thread announces itself from that thread as it starts: named after its element.
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STREAM_STATUS) {
            GstStreamStatusType type;
            GstElement* owner = nullptr;
            gst_message_parse_stream_status(message, &type, &owner);
            if (type == GST_STREAM_STATUS_TYPE_ENTER && owner) {
                // An element named queue0 gives the thread name "media:queue0".
                platform::nameThread(("media:" + std::string(GST_ELEMENT_NAME(owner))).c_str());
            }
        }
        PostMessageW(static_cast<GstMediaPlayer*>(self)->_video, kBusMessage, 0, 0);
        return GST_BUS_PASS;
    }

    // Runs on a streaming thread. The pulled sample is a reference of our own, dropped at the end
    // whether or not it could be read; an unreadable frame is skipped and the stream goes on.
    static GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
        auto* self = static_cast<GstMediaPlayer*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) {
            return GST_FLOW_OK;
        }
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const int width = GST_VIDEO_INFO_WIDTH(&info);
            const int height = GST_VIDEO_INFO_HEIGHT(&info);
            const size_t stride = (size_t)GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
            {
                std::lock_guard<std::mutex> lock(self->_frameLock);
                self->_frameWidth = width;
                self->_frameHeight = height;
                self->_frame.resize((size_t)width * (size_t)height * 4);
                // Source rows may be padded, stored rows are not. At width 320 and stride 1344,
                // row 2 is read from byte 2688 and written to byte 2560. The loop stops before a
                // row that would run past the mapped buffer.
                for (int y = 0; y < height && (size_t)y * stride + (size_t)width * 4 <= map.size; ++y) {
                    std::memcpy(self->_frame.data() + (size_t)y * (size_t)width * 4,
                                map.data + (size_t)y * stride, (size_t)width * 4);
                }
            }
            gst_buffer_unmap(buffer, &map);
            // Only the frame that turns the flag from false to true posts, so at most one frame
            // message is pending and paint() draws the newest frame.
            if (!self->_framePosted.exchange(true)) {
                PostMessageW(self->_video, kFrameMessage, 0, 0);
            }
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    void release() {
        if (_playbin) {
            // NULL comes first because it ends the streaming threads, which hold this object's
            // address in their callbacks. Only then are the handler and the last reference
            // dropped.
            gst_element_set_state(_playbin, GST_STATE_NULL);
            GstBus* bus = gst_element_get_bus(_playbin);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_object_unref(_playbin);
            _playbin = nullptr;
        }
        // Still set only when init() gave up before handing the sink to playbin.
        if (_sink) {
            gst_object_unref(_sink);
            _sink = nullptr;
        }
    }

    HWND _video = nullptr;
    GstElement* _playbin = nullptr;
    GstElement* _sink = nullptr;
    MediaPlayerEvents* _events = nullptr;
    long _state = wmppsUndefined;
    bool _opened = false;
    bool _buffering = false;
    bool _wantPlaying = false;
    bool _opening = false;
    bool _stretch = false;
    int _frames = 0;
    std::mutex _queueLock;
    std::deque<std::function<void()>> _queue;
    std::mutex _frameLock;
    std::vector<uint8_t> _frame; // B G R X, top-down
    int _frameWidth = 0;
    int _frameHeight = 0;
    std::atomic<bool> _framePosted{false};
};

// Null until hostProc has stored the player and again once WM_DESTROY has cleared it; videoProc
// ignores late messages by that.
GstMediaPlayer* playerOfVideo(HWND video) {
    return (GstMediaPlayer*)GetWindowLongPtrW(video, 0);
}

LRESULT CALLBACK videoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    GstMediaPlayer* player = playerOfVideo(hwnd);
    switch (message) {
    case kEventMessage:
        if (player) {
            player->onEventMessage();
        }
        return 0;
    case kBusMessage:
        if (player) {
            player->onBusMessage();
        }
        return 0;
    case kFrameMessage:
        if (player) {
            player->onFrameMessage();
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (player) {
            player->click(lParam);
        }
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, which avoids a flash between frames.
        return 1;
    case WM_PAINT: {
        // BeginPaint and EndPaint run even without a player: they validate the window, which would
        // otherwise get WM_PAINT again and again.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (player) {
            player->paint(dc);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Owned by the host window through its extra bytes. The player goes in WM_DESTROY and the struct
// in WM_NCDESTROY; messages in between see a null player.
struct HostState {
    HWND video = nullptr;
    GstMediaPlayer* player = nullptr;
};

LRESULT CALLBACK hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = (HostState*)GetWindowLongPtrW(hwnd, 0);
    if (message == WM_CREATE) {
        const auto* create = (const CREATESTRUCTW*)lParam;
        // The window's title chooses the control: it must be the media player's class id, compared
        // without regard to case.
        if (!create || !create->lpszName || wcscasecmp(create->lpszName, MEDIA_PLAYER_CLSID_TEXT) != 0) {
            return -1; // no other control is known here
        }
        RECT client;
        GetClientRect(hwnd, &client);
        auto state = new HostState;
        state->video = CreateWindowExW(0, kVideoClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                       client.bottom, hwnd, nullptr, nullptr, nullptr);
        state->player = new GstMediaPlayer;
        // Nothing is stored in either window yet, so a failure must free everything here;
        // WM_DESTROY would find no state to clean up.
        if (!state->video || !state->player->init(state->video)) {
            delete state->player;
            if (state->video) {
                DestroyWindow(state->video);
            }
            delete state;
            return -1;
        }
        SetWindowLongPtrW(state->video, 0, (LONG_PTR)state->player);
        SetWindowLongPtrW(hwnd, 0, (LONG_PTR)state);
        return 0;
    }
    if (!s) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == gGetControlMessage) {
        // Converted to the base class first, because AtlAxGetControl casts the number straight
        // back to MediaPlayer*.
        return (LRESULT) static_cast<MediaPlayer*>(s->player);
    }
    if (message == gGetHostMessage) {
        return (LRESULT)hwnd;
    }
    switch (message) {
    case WM_SIZE:
        SetWindowPos(s->video, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER);
        return 0;
    case WM_DESTROY:
        if (IsWindow(s->video)) {
            // Cleared before the player is deleted, so messages already posted to the video window
            // do not reach a dead object.
            SetWindowLongPtrW(s->video, 0, 0);
        }
        delete s->player;
        s->player = nullptr;
        return 0;
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrW(hwnd, 0, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

BOOL AtlAxWinInit() {
    gGetHostMessage = RegisterWindowMessageW(L"WM_ATLGETHOST");
    gGetControlMessage = RegisterWindowMessageW(L"WM_ATLGETCONTROL");
    WNDCLASSW wc{};
    // A class that is already registered is left alone, so the function can be called repeatedly.
    // GetClassInfoW may fill wc, hence the resets.
    if (!GetClassInfoW(nullptr, ATLAXWIN_CLASS, &wc)) {
        wc = WNDCLASSW{};
        wc.lpfnWndProc = hostProc;
        // Room for the one pointer that hostProc keeps at offset 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = ATLAXWIN_CLASS;
        if (!RegisterClassW(&wc)) {
            return FALSE;
        }
    }
    wc = WNDCLASSW{};
    if (!GetClassInfoW(nullptr, kVideoClass, &wc)) {
        wc = WNDCLASSW{};
        wc.lpfnWndProc = videoProc;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = kVideoClass;
        if (!RegisterClassW(&wc)) {
            return FALSE;
        }
    }
    return TRUE;
}

// The host window keeps ownership: the pointer is good only until that window is destroyed.
MediaPlayer* AtlAxGetControl(HWND host) {
    if (!gGetControlMessage || !IsWindow(host)) {
        return nullptr;
    }
    return (MediaPlayer*)SendMessageW(host, gGetControlMessage, 0, 0);
}
