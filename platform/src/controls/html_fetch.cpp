/*
 * Downloads web addresses on up to four background threads and hands the results back to a
 * window's thread. A request goes from start into _queue, a worker picks it up in work and runs
 * fetch, and the result goes into _done before a message is posted so that the window can call
 * take. The queues, the session list and the stop flag are shared under _mu, which is not held
 * while fetch waits on the network. Shutdown sets the flag first, then cuts the sessions, wakes
 * the workers and joins them.
 */
#include "html_fetch.h"

#include <algorithm>

#include "platform/inet.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace platform::controls {

namespace {

bool isWebAddress(const std::string& url) {
    // rfind with position 0 can match nowhere but at the start, so this is a prefix test.
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

Fetcher::Fetcher(HWND view, UINT wakeMessage) : _view(view), _wake(wakeMessage) {}

Fetcher::~Fetcher() {
    {
        // Set before abortAll, so that a worker about to register a new session sees the flag in
        // fetch and gives up; otherwise join could wait out a whole transfer.
        std::lock_guard<std::mutex> lock(_mu);
        _stopping = true;
    }
    abortAll();
    _wakeWorkers.notify_all();
    for (std::thread& t : _workers) {
        t.join();
    }
}

void Fetcher::start(FetchResult::Kind kind, uint64_t generation, const std::string& url) {
    std::lock_guard<std::mutex> lock(_mu);
    FetchResult job;
    job.kind = kind;
    job.generation = generation;
    job.url = url;
    _queue.push_back(std::move(job));
    // One thread is added per request until there are four, even if an earlier one is idle, and
    // they stay until destruction.
    if (_workers.size() < kFetchWorkers) {
        _workers.emplace_back([this] {
            platform::nameThread("html-fetch");
            work();
        });
    }
    _wakeWorkers.notify_one();
}

void Fetcher::abortAll() {
    std::lock_guard<std::mutex> lock(_mu);
    _queue.clear();
    // Closing a session from here makes the worker's call in progress on it fail at once.
    for (Slot& slot : _sessions) {
        if (slot.session) {
            InternetCloseHandle((HINTERNET)slot.session);
            slot.session = nullptr;
        }
    }
}

std::vector<FetchResult> Fetcher::take() {
    std::lock_guard<std::mutex> lock(_mu);
    std::vector<FetchResult> out(std::make_move_iterator(_done.begin()),
                                 std::make_move_iterator(_done.end()));
    _done.clear();
    return out;
}

void Fetcher::work() {
    for (;;) {
        FetchResult job;
        {
            std::unique_lock<std::mutex> lock(_mu);
            _wakeWorkers.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping) {
                return;
            }
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        job.ok = fetch(job.url, job.body);
        {
            std::lock_guard<std::mutex> lock(_mu);
            if (_stopping) {
                return;
            }
            _done.push_back(std::move(job));
        }
        // Posted after the lock is released. take empties the whole list, so a later wake may find
        // nothing.
        PostMessageW(_view, _wake, 0, 0);
    }
}

// The whole body of a 2xx answer, within the size limit.
bool Fetcher::fetch(const std::string& url, std::string& body) {
    if (!isWebAddress(url)) {
        return false;
    }
    HINTERNET session = InternetOpenW(L"KivoHtmlView", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session) {
        return false;
    }
    DWORD timeout = 15000;
    InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    std::list<Slot>::iterator slot;
    {
        std::lock_guard<std::mutex> lock(_mu);
        if (_stopping) {
            InternetCloseHandle(session);
            return false;
        }
        // std::list keeps this iterator valid while other workers add and remove their own slots.
        slot = _sessions.insert(_sessions.end(), Slot{session});
    }
    bool ok = false;
    const std::wstring wide = fromUtf8(url);
    if (HINTERNET request = InternetOpenUrlW(session, wide.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0)) {
        DWORD status = 0, size = sizeof status;
        if (HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                           nullptr) &&
            status >= 200 && status < 300) {
            ok = true;
            char buffer[8192];
            for (;;) {
                DWORD read = 0;
                if (!InternetReadFile(request, buffer, sizeof buffer, &read)) {
                    ok = false;
                    break;
                }
                if (read == 0) {
                    break;
                }
                // Checked before appending: 512 full buffers of 8192 bytes make exactly 4194304
                // and pass, and one more byte fails the fetch.
                if (body.size() + read > kMaxFetchBytes) {
                    ok = false;
                    break;
                }
                body.append(buffer, read);
            }
        }
        InternetCloseHandle(request);
    }
    {
        std::lock_guard<std::mutex> lock(_mu);
        // Null here means abortAll has already closed the session, and a second close would use a
        // dead handle.
        if (slot->session) {
            InternetCloseHandle((HINTERNET)slot->session);
        }
        _sessions.erase(slot);
    }
    if (!ok) {
        body.clear();
    }
    return ok;
}

} // namespace platform::controls
