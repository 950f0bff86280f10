// Fetching the HTML view's pages and images through the layer's internet functions, on a few worker
// threads of the view's own. Results wait in a queue that the view drains when it is woken; nothing of the
// view is touched on the workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win.h"

namespace platform::controls {

struct FetchResult {
    enum Kind { Page, Image } kind = Page;
    uint64_t generation = 0; // the navigation it belongs to
    std::string url;
    bool ok = false;
    std::string body;
};

class Fetcher {
public:
    Fetcher(HWND view, UINT wakeMessage);
    ~Fetcher(); // cuts the transfers and waits for the workers
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;

    void start(FetchResult::Kind kind, uint64_t generation, const std::string& url);
    // Forgets what has not started and cuts every transfer in progress (those report failures).
    void abortAll();
    std::vector<FetchResult> take();

private:
    void work();
    bool fetch(const std::string& url, std::string& body);

    HWND _view;
    UINT _wake;
    std::mutex _mu;
    std::condition_variable _wakeWorkers;
    std::deque<FetchResult> _queue;
    std::deque<FetchResult> _done;
    // The sessions of the transfers in progress; a slot is emptied by whoever closes its session first.
    struct Slot {
        void* session;
    };
    std::list<Slot> _sessions;
    bool _stopping = false;
    std::vector<std::thread> _workers;
};

// At most this many transfers at once; pages and images larger than the limit are not loaded.
constexpr size_t kFetchWorkers = 4;
constexpr size_t kMaxFetchBytes = 4 * 1024 * 1024;

} // namespace platform::controls
