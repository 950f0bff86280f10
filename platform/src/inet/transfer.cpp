// One HTTP exchange over libcurl, driven from the calling thread: the handset's calls block, so the
// caller's own thread turns curl's multi loop until what it waits for (the headers, or enough body) is in.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "internal.h"
#include "platform/kernel.h"

namespace platform::inet {
namespace {

// The body waiting to be read is kept below this; beyond it the transfer pauses until the reader catches up.
constexpr size_t kBufferedBodyLimit = 256 * 1024;
// How long one wait for the socket lasts at most, so that aborts through a parent handle and time-outs
// are seen promptly.
constexpr int kPollSliceMs = 50;
constexpr long kMaxRedirects = 10;

uint64_t realMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

DWORD errorFromCurl(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return ERROR_INTERNET_SECURE_FAILURE;
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_SEND_ERROR:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

struct TransferCallbacks {
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        t->_lastActivityMs = realMs();
        t->_received += n;
        if (line.compare(0, 5, "HTTP/") == 0) {
            // A new answer begins (a redirect's or an interim one's came before): only the last one counts.
            t->_statusLine = line;
            t->_headers.clear();
            t->_blockHasLocation = false;
            const size_t space = line.find(' ');
            t->_status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
            return n;
        }
        if (line.empty()) {
            // A length that cannot be trusted makes the whole answer untrustworthy: it fails, rather than
            // being taken as complete wherever the connection happens to end.
            if (!t->lengthsAgree()) {
                t->_badLength = true;
                return 0;
            }
            // End of one answer's headers. Interim answers and redirects that curl follows are not final.
            const bool followed = isRedirectStatus(t->_status) && t->_blockHasLocation && t->_followRedirects;
            if (t->_status >= 200 && !followed) {
                t->_headersDone = true;
            }
            return n;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if ((line[0] == ' ' || line[0] == '\t') && !t->_headers.empty()) {
                t->_headers.back().second += " " + trim(line); // a folded continuation
            }
            return n;
        }
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        if (equalsNoCase(name, "Location")) {
            t->_blockHasLocation = true;
        }
        if (t->_sendCookies && equalsNoCase(name, "Set-Cookie")) {
            char* effective = nullptr;
            curl_easy_getinfo(t->_easy, CURLINFO_EFFECTIVE_URL, &effective);
            storeCookie(effective ? effective : t->_url, trim(value));
        }
        t->_headers.emplace_back(std::move(name), std::move(value));
        return n;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        t->_headersDone = true;
        if (t->_body.size() - t->_bodyStart >= t->bufferLimit()) {
            // curl hands this very chunk again once the transfer is resumed.
            t->_paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (t->_bodyStart > 0 && t->_bodyStart >= t->_body.size() / 2) {
            t->_body.erase(0, t->_bodyStart);
            t->_bodyStart = 0;
        }
        t->_body.append(data, n);
        t->_received += n;
        t->_lastActivityMs = realMs();
        return n;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
        auto* t = static_cast<Transfer*>(user);
        if (downNow != t->_lastDown || upNow != t->_lastUp) {
            t->_lastDown = downNow;
            t->_lastUp = upNow;
            t->_lastActivityMs = realMs();
        }
        t->_uploading = upTotal > 0 && upNow < upTotal;
        return t->aborted() ? 1 : 0;
    }
};

// A transfer is work under way from its creation to its end, whoever reads it.
Transfer::Transfer() {
    globalInit();
    beginOutsideWork();
}

Transfer::~Transfer() {
    endOutsideWork();
    if (_multi && _easy) {
        curl_multi_remove_handle(_multi, _easy);
    }
    if (_easy) {
        curl_easy_cleanup(_easy);
    }
    if (_multi) {
        curl_multi_cleanup(_multi);
    }
    if (_headerList) {
        curl_slist_free_all(static_cast<curl_slist*>(_headerList));
    }
}

bool Transfer::aborted() const {
    for (const std::atomic<bool>* const* f = _abortFlags; f && *f; ++f) {
        if ((*f)->load()) {
            return true;
        }
    }
    return false;
}

void Transfer::wakeup() {
    if (_multi) {
        curl_multi_wakeup(_multi);
    }
}

bool Transfer::start(const TransferPlan& plan, const std::atomic<bool>* const* abortFlags, DWORD& error) {
    _startMs = realMs();
    _abortFlags = abortFlags;
    _timeouts = plan.timeouts;
    _url = plan.url;
    _sendCookies = plan.sendCookies;
    _followRedirects = plan.followRedirects;
    _easy = curl_easy_init();
    _multi = curl_multi_init();
    if (!_easy || !_multi) {
        error = ERROR_INTERNET_INTERNAL_ERROR;
        return false;
    }
    CURL* e = _easy;
    curl_easy_setopt(e, CURLOPT_URL, plan.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // "Direct" sessions: no proxy from the environment either.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, plan.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<DWORD>(plan.timeouts.connectMs, 1)));
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, plan.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    if (!plan.agent.empty()) {
        curl_easy_setopt(e, CURLOPT_USERAGENT, plan.agent.c_str());
    }
    if (!plan.referrer.empty()) {
        curl_easy_setopt(e, CURLOPT_REFERER, plan.referrer.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &TransferCallbacks::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &TransferCallbacks::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);

    if (plan.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (plan.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (plan.method != "POST") {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, plan.method.c_str());
        }
        if (plan.method == "POST" || !plan.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(plan.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, plan.body.c_str());
        }
    }

    curl_slist* list = nullptr;
    std::string callerCookies;
    for (const auto& [name, value] : plan.headers) {
        if (equalsNoCase(name, "Cookie")) {
            callerCookies += (callerCookies.empty() ? "" : "; ") + value;
            continue;
        }
        list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    // curl would wait for an interim answer before a body; the handset sends the body at once.
    list = curl_slist_append(list, "Expect:");
    std::string cookies = plan.sendCookies ? cookieHeaderFor(plan.url) : std::string();
    if (!callerCookies.empty()) {
        cookies = cookies.empty() ? callerCookies : callerCookies + "; " + cookies;
    }
    if (!cookies.empty()) {
        list = curl_slist_append(list, ("Cookie: " + cookies).c_str());
    }
    _headerList = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(_multi, e) != CURLM_OK) {
        error = ERROR_INTERNET_INTERNAL_ERROR;
        return false;
    }
    return drive(Until::Headers, 0, error);
}

bool Transfer::drive(Until until, size_t want, DWORD& error) {
    _lastActivityMs = realMs();
    // The rate is the server's while this call waits: time spent by the reader between calls is not.
    _rateWindowStartMs = _lastActivityMs;
    _rateWindowStartBytes = _received;
    for (;;) {
        if (_timedOut && _body.size() == _bodyStart) {
            error = ERROR_INTERNET_TIMEOUT;
            return false;
        }
        const size_t buffered = _body.size() - _bodyStart;
        if (until == Until::Headers ? _headersDone : buffered >= want) {
            return true;
        }
        if (_finished) {
            if (_result == CURLE_OK) {
                if (until == Until::Headers && !_headersDone) {
                    error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
                    return false;
                }
                return true; // the body ended
            }
            error = _badLength ? ERROR_HTTP_INVALID_SERVER_RESPONSE
                               : errorFromCurl(static_cast<CURLcode>(_result));
            return false;
        }
        if (aborted()) {
            error = ERROR_INTERNET_OPERATION_CANCELLED;
            return false;
        }
        if (_paused && buffered < bufferLimit()) {
            _paused = false;
            curl_easy_pause(_easy, CURLPAUSE_CONT);
            _rateWindowStartMs = realMs(); // a pause was the reader's doing
            _rateWindowStartBytes = _received;
            continue;
        }
        int running = 0;
        curl_multi_perform(_multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == _easy) {
                _finished = true;
                _result = msg->data.result;
            }
        }
        if (_finished || (until == Until::Headers ? _headersDone : _body.size() - _bodyStart >= want)) {
            continue;
        }
        if (aborted()) {
            continue;
        }
        // Inactivity: no byte moved for the receive (or, while a body goes out, the send) time-out. The
        // connect time-out is curl's own while the connection is being made.
        curl_off_t connectUs = 0;
        curl_easy_getinfo(_easy, CURLINFO_CONNECT_TIME_T, &connectUs);
        const DWORD limit = _uploading ? _timeouts.sendMs : _timeouts.receiveMs;
        if ((connectUs > 0 && limit != 0 && limit != INFINITE && realMs() - _lastActivityMs >= limit) ||
            tooSlow(realMs())) {
            // The transfer is given up for good: a read that still hands out earlier bytes must not let the
            // next one start waiting again.
            _timedOut = true;
            error = ERROR_INTERNET_TIMEOUT;
            return false;
        }
        curl_multi_poll(_multi, nullptr, 0, kPollSliceMs, nullptr);
    }
}

bool Transfer::tooSlow(uint64_t nowMs) {
    if (_timeouts.deadlineMs != 0 && _timeouts.deadlineMs != INFINITE &&
        nowMs - _startMs >= _timeouts.deadlineMs) {
        return true;
    }
    const uint64_t window = _timeouts.minRateWindowMs;
    if (_timeouts.minRateBytesPerSecond == 0 || window == 0 || nowMs - _rateWindowStartMs < window) {
        return false;
    }
    curl_off_t connectUs = 0;
    curl_easy_getinfo(_easy, CURLINFO_CONNECT_TIME_T, &connectUs);
    curl_off_t upNow = 0;
    curl_easy_getinfo(_easy, CURLINFO_SIZE_UPLOAD_T, &upNow);
    const uint64_t moved = _received + static_cast<uint64_t>(upNow) - _rateWindowStartBytes;
    const uint64_t elapsed = nowMs - _rateWindowStartMs;
    // Connecting has its own time-out; the window starts over once connected.
    if (connectUs > 0 && moved * 1000 < uint64_t(_timeouts.minRateBytesPerSecond) * elapsed) {
        return true;
    }
    _rateWindowStartMs = nowMs;
    _rateWindowStartBytes = _received + static_cast<uint64_t>(upNow);
    return false;
}

bool Transfer::lengthsAgree() const {
    bool seen = false;
    uint64_t length = 0;
    for (const auto& [name, value] : _headers) {
        if (!equalsNoCase(name, "Content-Length")) {
            continue;
        }
        // A list ("5, 5") is one length said again; anything else in it is a conflict.
        size_t at = 0;
        do {
            const size_t comma = value.find(',', at);
            const std::string item =
                trim(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            at = comma == std::string::npos ? value.size() + 1 : comma + 1;
            if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) {
                return false;
            }
            uint64_t n = 0;
            for (char c : item) {
                const uint64_t digit = uint64_t(c - '0');
                if (n > (UINT64_MAX - digit) / 10) {
                    return false; // beyond 64 bits
                }
                n = n * 10 + digit;
            }
            if (seen && n != length) {
                return false;
            }
            seen = true;
            length = n;
        } while (at <= value.size());
    }
    return true;
}

size_t Transfer::bufferLimit() const {
    return std::max(kBufferedBodyLimit, _wanted);
}

bool Transfer::read(uint8_t* out, DWORD n, DWORD& got, DWORD& error) {
    got = 0;
    DWORD failure = 0;
    // A read larger than the usual buffer must be able to fill: the transfer pauses only beyond it.
    _wanted = n;
    bool ok = drive(Until::Data, n, failure);
    _wanted = 0;
    const size_t buffered = _body.size() - _bodyStart;
    const size_t take = std::min<size_t>(buffered, n);
    if (take > 0) {
        std::memcpy(out, _body.data() + _bodyStart, take);
        _bodyStart += take;
        got = static_cast<DWORD>(take);
        return true; // a failure after these bytes is reported by the next read
    }
    if (!ok) {
        error = failure;
        return false;
    }
    return true;
}

} // namespace platform::inet
