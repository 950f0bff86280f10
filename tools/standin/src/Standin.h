// The stand-in server: one HTTP listener on 127.0.0.1 that plays every host of the programs by path prefix,
// applies fault switches, keeps the request log and shuts down within a bounded time.
#pragma once

#include "Answer.h"
#include "Faults.h"
#include "RequestLog.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace kivo::standin {

class Standin {
public:
    // A host's answer to a request below its prefix; `rest` is the path after the prefix ("" or "/...").
    using Handler =
        std::function<Answer(const httplib::Request& req, std::string_view rest, const FaultSet& faults)>;

    Standin();
    ~Standin();

    // Routes the paths equal to `prefix` or below "prefix/" to the handler; the longest prefix wins.
    void addRoute(std::string prefix, Handler handler);

    // Binds 127.0.0.1:port (0: any free port); answers the port, or -1.
    int bind(int port);
    // Serves until `requestStop` (a signal, or /control/quit); answers after the listener has ended.
    void run();
    void requestStop();
    bool stopping() const { return _stopping.load(); }

    // Sleeps up to `ms`, waking early when the server stops; answers false when it stopped.
    bool sleepFor(int ms);
    // A request's latency: as sleepFor, and it also ends at /control/release.
    void delayAnswer(int ms);

    void setVerbose(bool verbose) { _verbose = verbose; }

private:
    void dispatch(const httplib::Request& req, httplib::Response& res);
    Answer control(const httplib::Request& req);
    Answer route(const httplib::Request& req, const FaultSet& faults);
    void holdConnection(const httplib::Request& req, const FaultSet& faults);
    bool writeRaw(const httplib::Request& req, const Answer& answer, const FaultSet& faults);

    struct Route {
        std::string prefix;
        Handler handler;
    };

    std::unique_ptr<httplib::Server> _server;
    std::vector<Route> _routes;
    RequestLog _log;
    FaultRules _rules;
    int _port = -1;
    bool _verbose = false;
    std::atomic<bool> _stopping{false};
    std::mutex _stopMutex;
    std::condition_variable _stopSignal;
    uint64_t _releases = 0; // under _stopMutex: one more at every /control/release
};

// The headers the client sent, in the library's order (by name).
std::vector<std::pair<std::string, std::string>> sentHeaders(const httplib::Request& req);

class MapTiles;

// The hosts that are filled now: tiles of every kind, panorama images, and the HTTP-client checks. Tiles are
// flat colours (standin/TileColor.h) unless map-like tiles are given (not owned; they must outlive the
// server).
void addTileRoutes(Standin& standin, const MapTiles* mapLike = nullptr);
void addHttpCheckRoutes(Standin& standin);
// The HTML view's test pages from <dataFolder>/pages.
void addPageRoutes(Standin& standin, const std::string& dataFolder);
// The CCTV streams: the video file's bytes for every stream name (503 without a file).
void addCctvRoutes(Standin& standin, const std::string& videoFile);

} // namespace kivo::standin
