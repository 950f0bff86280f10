#include "html_fetch.h"

#include "platform/inet.h"
#include "platform/text.h"

namespace platform::controls {

namespace {

bool isWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

// The whole body of a 2xx answer, within the size limit.
bool Fetcher::fetch(const std::string& url, const std::atomic<bool>& stopping, Job& job, std::string& body) {
    if (!isWebAddress(url)) {
        return false;
    }
    HINTERNET session = InternetOpenW(L"KivoHtmlView", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session) {
        return false;
    }
    job.session = session;
    if (stopping) {
        job.close();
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
    job.close();
    if (!ok) {
        body.clear();
    }
    return ok;
}

void Fetcher::Job::close() {
    if (void* s = session.exchange(nullptr)) {
        InternetCloseHandle((HINTERNET)s);
    }
}

Fetcher::Fetcher(HWND view, UINT wakeMessage)
    : _view(view), _wake(wakeMessage), _shared(std::make_shared<Shared>()) {}

Fetcher::~Fetcher() {
    _shared->stopping = true;
    abortAll();
    for (Worker& w : _workers) {
        if (w.thread.joinable()) {
            w.thread.join();
        }
    }
}

void Fetcher::abortAll() {
    for (Worker& w : _workers) {
        w.job->close();
    }
}

void Fetcher::prune() {
    for (auto it = _workers.begin(); it != _workers.end();) {
        if (it->job->finished) {
            it->thread.join();
            it = _workers.erase(it);
        } else {
            ++it;
        }
    }
}

void Fetcher::start(FetchResult::Kind kind, uint64_t generation, const std::string& url) {
    prune();
    FetchResult result;
    result.kind = kind;
    result.generation = generation;
    result.url = url;
    auto job = std::make_shared<Job>();
    _workers.push_back(Worker{std::thread(run, _shared, _view, _wake, std::move(result), job), job});
}

void Fetcher::run(std::shared_ptr<Shared> shared, HWND view, UINT wake, FetchResult result,
                  std::shared_ptr<Job> job) {
    result.ok = fetch(result.url, shared->stopping, *job, result.body);
    {
        std::lock_guard<std::mutex> lock(shared->mu);
        shared->done.push_back(std::move(result));
    }
    if (!shared->stopping) {
        PostMessageW(view, wake, 0, 0);
    }
    job->finished = true;
}

std::vector<FetchResult> Fetcher::take() {
    std::lock_guard<std::mutex> lock(_shared->mu);
    std::vector<FetchResult> out(std::make_move_iterator(_shared->done.begin()),
                                 std::make_move_iterator(_shared->done.end()));
    _shared->done.clear();
    return out;
}

} // namespace platform::controls
