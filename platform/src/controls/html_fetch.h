// Fetching the HTML view's pages and images on worker threads through the layer's internet functions.
// Results wait in a queue that the view drains when it is woken; nothing of the view is touched on the
// workers, and a view that is gone only leaves results nobody reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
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
    ~Fetcher(); // aborts the transfers and waits for the workers
    // Cuts every transfer in progress; their results still come, as failures.
    void abortAll();
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;

    void start(FetchResult::Kind kind, uint64_t generation, const std::string& url);
    std::vector<FetchResult> take();

private:
    struct Shared {
        std::mutex mu;
        std::deque<FetchResult> done;
        std::atomic<bool> stopping{false};
    };
    // What the view and a worker share of one transfer: closing its session from the view's thread makes
    // the worker's call in progress fail at once. Whoever takes the handle first closes it.
    struct Job {
        std::atomic<void*> session{nullptr};
        std::atomic<bool> finished{false};
        void close();
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<Job> job;
    };
    static void run(std::shared_ptr<Shared> shared, HWND view, UINT wake, FetchResult result,
                    std::shared_ptr<Job> job);
    static bool fetch(const std::string& url, const std::atomic<bool>& stopping, Job& job, std::string& body);
    void prune();

    HWND _view;
    UINT _wake;
    std::shared_ptr<Shared> _shared;
    std::vector<Worker> _workers;
};

// Pages and images larger than this are not loaded.
constexpr size_t kMaxFetchBytes = 4 * 1024 * 1024;

} // namespace platform::controls
