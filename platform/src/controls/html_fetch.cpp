#include "html_fetch.h"

#include "platform/inet.h"
#include "platform/text.h"

namespace platform::controls {

namespace {

bool isWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The whole body of a 2xx answer, within the size limit.
bool fetch(const std::string& url, const std::atomic<bool>& stopping, std::string& body) {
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
                if (stopping || !InternetReadFile(request, buffer, sizeof buffer, &read)) {
                    ok = false;
                    break;
                }
                if (read == 0) {
                    break;
                }
                if (body.size() + read > kMaxFetchBytes) {
                    ok = false;
                    break;
                }
                body.append(buffer, read);
            }
        }
        InternetCloseHandle(request);
    }
    InternetCloseHandle(session);
    if (!ok) {
        body.clear();
    }
    return ok;
}

} // namespace

Fetcher::Fetcher(HWND view, UINT wakeMessage)
    : _view(view), _wake(wakeMessage), _shared(std::make_shared<Shared>()) {}

Fetcher::~Fetcher() {
    _shared->stopping = true;
    for (Worker& w : _workers) {
        if (w.thread.joinable()) {
            w.thread.join();
        }
    }
}

void Fetcher::prune() {
    for (auto it = _workers.begin(); it != _workers.end();) {
        if (*it->finished) {
            it->thread.join();
            it = _workers.erase(it);
        } else {
            ++it;
        }
    }
}

void Fetcher::start(FetchResult::Kind kind, uint64_t generation, const std::string& url) {
    prune();
    FetchResult job;
    job.kind = kind;
    job.generation = generation;
    job.url = url;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    _workers.push_back(Worker{std::thread(run, _shared, _view, _wake, std::move(job), finished), finished});
}

void Fetcher::run(std::shared_ptr<Shared> shared, HWND view, UINT wake, FetchResult job,
                  std::shared_ptr<std::atomic<bool>> finished) {
    job.ok = fetch(job.url, shared->stopping, job.body);
    {
        std::lock_guard<std::mutex> lock(shared->mu);
        shared->done.push_back(std::move(job));
    }
    if (!shared->stopping) {
        PostMessageW(view, wake, 0, 0);
    }
    *finished = true;
}

std::vector<FetchResult> Fetcher::take() {
    std::lock_guard<std::mutex> lock(_shared->mu);
    std::vector<FetchResult> out(std::make_move_iterator(_shared->done.begin()),
                                 std::make_move_iterator(_shared->done.end()));
    _shared->done.clear();
    return out;
}

} // namespace platform::controls
