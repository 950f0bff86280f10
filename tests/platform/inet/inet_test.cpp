// The internet functions against the stand-in service (and, for URLs, without any network).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/inet.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "real_time.h"
#include "standin/StandinProcess.h"

using kivo::standin::harness::StandinProcess;

namespace {

std::wstring wide(const std::string& s) {
    return platform::fromUtf8(s);
}

// The whole body of an opened request, read in pieces of the given size; false when a read failed.
bool readAll(HINTERNET h, std::string& body, DWORD piece = 6144, DWORD* lastError = nullptr) {
    std::string buffer(piece, '\0');
    for (;;) {
        DWORD got = 0;
        // Any failed read ends the loop, but what earlier reads delivered stays in body; the
        // truncation test depends on that.
        if (!InternetReadFile(h, buffer.data(), piece, &got)) {
            if (lastError) {
                *lastError = GetLastError();
            }
            return false;
        }
        // Success with zero bytes marks the end of the body.
        if (got == 0) {
            return true;
        }
        body.append(buffer.data(), got);
    }
}

std::wstring queryText(HINTERNET h, DWORD level) {
    wchar_t buffer[8192];
    DWORD size = sizeof buffer;
    if (!HttpQueryInfoW(h, level, buffer, &size, nullptr)) {
        return L"<none>";
    }
    return std::wstring(buffer, size / sizeof(wchar_t));
}

class InetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A proxy in the environment must not be used by "direct" sessions.
        setenv("http_proxy", "http://127.0.0.1:9", 1);
        // Both spellings are set, and the last argument replaces an inherited value. Port 9 is
        // where the refused-connection test expects no listener, so a session that did use the
        // proxy would fail its requests.
        setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);
        standin = new StandinProcess();
        ASSERT_TRUE(standin->start());
    }
    static void TearDownTestSuite() {
        delete standin;
        standin = nullptr;
    }
    void SetUp() override {
        // Without the reset, requests of earlier tests would still be in the log and upset the
        // counts.
        ASSERT_TRUE(standin->reset());
        platform::clearInternetCookies();
        session = InternetOpenW(L"InetTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override { InternetCloseHandle(session); }

    std::wstring url(const std::string& target) const { return wide(standin->url(target)); }
    HINTERNET open(const std::string& target, const wchar_t* headers = nullptr) {
        return InternetOpenUrlW(session, url(target).c_str(), headers, 0xFFFFFFFF,
                                INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    }

    static StandinProcess* standin;
    HINTERNET session = nullptr;
};
StandinProcess* InetTest::standin = nullptr;

// A port missing from the URL comes from the scheme: 80, 443 or 21. User and password are left out
// of the host, the brackets of an IPv6 address stay in it, and 99999 is refused because a port
// ends at 65535.
TEST(InetUrl, CrackSplitsUrlsAndKeepsTheQueryWithThePath) {
    struct Case {
        const wchar_t* url;
        BOOL ok;
        INTERNET_SCHEME scheme;
        const wchar_t* host;
        INTERNET_PORT port;
        const wchar_t* path;
    } cases[] = {
        {L"http://127.0.0.1:8631/mm/search/poi.xml?q=%EC%B9%B4&x=1", TRUE, INTERNET_SCHEME_HTTP, L"127.0.0.1",
         8631, L"/mm/search/poi.xml?q=%EC%B9%B4&x=1"},
        {L"https://example.org/a", TRUE, INTERNET_SCHEME_HTTPS, L"example.org", 443, L"/a"},
        {L"HTTP://user:pw@[::1]/", TRUE, INTERNET_SCHEME_HTTP, L"[::1]", 80, L"/"},
        {L"ftp://files.example.org/pub/x.bin", TRUE, INTERNET_SCHEME_FTP, L"files.example.org", 21,
         L"/pub/x.bin"},
        {L"http://host:99999/", FALSE, INTERNET_SCHEME_UNKNOWN, L"", 0, L""},
        {L"http:///nohost", FALSE, INTERNET_SCHEME_UNKNOWN, L"", 0, L""},
        {L"no scheme here", FALSE, INTERNET_SCHEME_UNKNOWN, L"", 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << platform::toUtf8(c.url));
        wchar_t host[64] = {}, path[128] = {};
        URL_COMPONENTSW parts = {};
        parts.dwStructSize = sizeof parts;
        // The caller lends the buffers, and the lengths going in are their capacities in
        // characters.
        parts.lpszHostName = host;
        parts.dwHostNameLength = 64;
        parts.lpszUrlPath = path;
        parts.dwUrlPathLength = 128;
        ASSERT_EQ(InternetCrackUrlW(c.url, 0, 0, &parts), c.ok);
        // For a refused URL only the return value is compared.
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(parts.nScheme, c.scheme);
        EXPECT_STREQ(host, c.host);
        EXPECT_EQ(parts.nPort, c.port);
        EXPECT_STREQ(path, c.path);
        // On success the length is rewritten to the characters stored, without the terminator.
        EXPECT_EQ(parts.dwUrlPathLength, std::wcslen(c.path));
    }

    // A short buffer fails and says what is needed.
    wchar_t small[4];
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = small;
    parts.dwHostNameLength = 4;
    EXPECT_FALSE(InternetCrackUrlW(L"http://example.org/", 0, 0, &parts));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // "example.org" has 11 characters; a failed call counts the terminator too, which makes 12. A
    // caller can allocate exactly this number and try again.
    EXPECT_EQ(parts.dwHostNameLength, 12u);
}

// With no flags, "." and ".." are resolved and spaces encoded: in a/./b/../c d the "." goes, ".."
// cancels b, and a/c%20d is left. ICU_BROWSER_MODE encodes the path as UTF-8 but stops at the
// question mark, and ICU_NO_META keeps the dots.
TEST(InetUrl, CanonicalizeEncodesThePathAndLeavesTheQueryInBrowserMode) {
    struct Case {
        const wchar_t* url;
        DWORD flags;
        const wchar_t* expected;
    } cases[] = {
        {L"http://h/a/./b/../c d", 0, L"http://h/a/c%20d"},
        {L"http://h/지도?q=서울 역", ICU_BROWSER_MODE, L"http://h/%EC%A7%80%EB%8F%84?q=서울 역"},
        {L"http://h/p?q=a b  ", 0, L"http://h/p?q=a%20b"},
        {L"http://h/a/../b", ICU_NO_META, L"http://h/a/../b"},
        {L"http://h/a b<c>", ICU_ENCODE_SPACES_ONLY, L"http://h/a%20b<c>"},
        {L"http://h/a%20b", ICU_DECODE | ICU_NO_ENCODE, L"http://h/a b"},
    };
    for (const Case& c : cases) {
        wchar_t out[256];
        // The length is both input and output, so it is set to the capacity again for each case.
        DWORD length = 256;
        ASSERT_TRUE(InternetCanonicalizeUrlW(c.url, out, &length, c.flags)) << platform::toUtf8(c.url);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(length, std::wcslen(c.expected));
    }
    wchar_t tiny[5];
    DWORD length = 5;
    EXPECT_FALSE(InternetCanonicalizeUrlW(L"http://h/abc", tiny, &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The URL has 12 characters, and the needed size includes the terminator.
    EXPECT_EQ(length, 13u);
}

TEST_F(InetTest, OpenUrlGivesStatusHeadersAndTheWholeBodyInFullReads) {
    const auto expected = standin->get("/tiles/map/L2/7947/3601.png?fault=pad:20000");
    ASSERT_EQ(expected.body.size(), 20000u);
    ASSERT_TRUE(standin->reset());

    HINTERNET h = open("/tiles/map/L2/7947/3601.png?fault=pad:20000", L"X-Extra: one\r\n");
    ASSERT_NE(h, nullptr) << GetLastError();
    DWORD status = 0, size = sizeof status;
    // HTTP_QUERY_FLAG_NUMBER turns the header text into a DWORD, so the size passed is that of a
    // number and not of a string.
    ASSERT_TRUE(HttpQueryInfoW(h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(queryText(h, HTTP_QUERY_CONTENT_TYPE), L"image/png");
    DWORD length = 0;
    size = sizeof length;
    ASSERT_TRUE(
        HttpQueryInfoW(h, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr));
    EXPECT_EQ(length, 20000u);
    const std::wstring raw = queryText(h, HTTP_QUERY_RAW_HEADERS_CRLF);
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(raw.rfind(L"HTTP/1.1 200", 0), 0u) << platform::toUtf8(raw);
    EXPECT_NE(raw.find(L"\r\nContent-Type: image/png\r\n"), std::wstring::npos);
    EXPECT_EQ(raw.substr(raw.size() - 4), L"\r\n\r\n");

    // Full reads: every read but the last fills its buffer.
    std::string body;
    char buffer[6144];
    std::vector<DWORD> reads;
    for (;;) {
        DWORD got = 0;
        ASSERT_TRUE(InternetReadFile(h, buffer, sizeof buffer, &got));
        reads.push_back(got);
        if (got == 0) {
            break;
        }
        body.append(buffer, got);
    }
    // Three full buffers make 18432 bytes, 1568 remain of the 20000, and a last read of zero
    // reports the end.
    EXPECT_EQ(reads, (std::vector<DWORD>{6144, 6144, 6144, 1568, 0}));
    EXPECT_EQ(body, expected.body);
    EXPECT_TRUE(InternetCloseHandle(h));
    EXPECT_FALSE(InternetCloseHandle(h)); // closing twice is harmless
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    const auto log = standin->log();
    ASSERT_EQ(log.requests.size(), 1u);
    // The agent name is the first argument SetUp gave to InternetOpenW.
    EXPECT_EQ(log.requests[0].header("User-Agent"), "InetTest");
    EXPECT_EQ(log.requests[0].header("X-Extra"), "one");
}

TEST_F(InetTest, AReadLargerThanTheTransferBufferFillsAtOnce) {
    // The asynchronous road reads a body of known length in one call of that length.
    const std::string target = "/tiles/map/L2/7947/3601.png?fault=pad:1000000";
    HINTERNET h = open(target);
    ASSERT_NE(h, nullptr);
    std::string buffer(1000000, '\0');
    DWORD got = 0;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(InternetReadFile(h, buffer.data(), 1000000, &got));
    EXPECT_EQ(got, 1000000u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(5)));
    // The body was used up exactly, so the next read succeeds with nothing.
    ASSERT_TRUE(InternetReadFile(h, buffer.data(), 1000000, &got));
    EXPECT_EQ(got, 0u);
    InternetCloseHandle(h);
}

// A 404 still yields a usable handle; only a query for a header that the answer lacks fails. Code
// that treats a non-null handle as success must look at the status as well.
TEST_F(InetTest, ErrorStatusesAreAnswersAndMissingHeadersAreReported) {
    HINTERNET h = open("/tiles/map/L2/7947/3601.png?fault=status:404");
    ASSERT_NE(h, nullptr);
    DWORD status = 0, size = sizeof status;
    ASSERT_TRUE(HttpQueryInfoW(h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
    EXPECT_EQ(status, 404u);
    InternetCloseHandle(h);

    h = open("/tiles/map/L2/7947/3601.png?fault=no-content-type");
    ASSERT_NE(h, nullptr);
    wchar_t text[64];
    size = sizeof text;
    EXPECT_FALSE(HttpQueryInfoW(h, HTTP_QUERY_CONTENT_TYPE, text, &size, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
    // The size asked first, as callers do.
    size = 0;
    EXPECT_FALSE(HttpQueryInfoW(h, HTTP_QUERY_STATUS_CODE, nullptr, &size, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A status code has three digits, and the needed size in bytes includes the terminator.
    EXPECT_EQ(size, 4 * sizeof(wchar_t));
    InternetCloseHandle(h);
}

TEST_F(InetTest, ABodyCutShortFailsTheReadAfterTheBytesThatCame) {
    // Both answers announce more bytes than they deliver, so the end of the connection must be
    // reported as an error and not as the end of the body.
    for (const char* fault : {"truncate:100", "huge-length"}) {
        SCOPED_TRACE(fault);
        HINTERNET h = open(std::string("/tiles/map/L2/7947/3601.png?fault=") + fault);
        ASSERT_NE(h, nullptr);
        std::string body;
        DWORD error = 0;
        EXPECT_FALSE(readAll(h, body, 6144, &error));
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_CONNECTION_RESET));
        if (std::string(fault) == "truncate:100") {
            // The bytes that did arrive are handed out before the failure is reported.
            EXPECT_EQ(body.size(), 100u);
        }
        InternetCloseHandle(h);
    }
}

TEST_F(InetTest, UnknownSchemesAndRefusedConnectionsFailWithoutTraffic) {
    // InternetCrackUrlW does split ftp URLs, but opening one is refused by its scheme.
    EXPECT_EQ(InternetOpenUrlW(session, L"ftp://127.0.0.1/file", nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_UNRECOGNIZED_SCHEME));
    EXPECT_EQ(InternetOpenUrlW(session, L"http://127.0.0.1:9/", nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_EQ(standin->log().requests.size(), 0u);
}

// The time-out is set on the session before the open. No headers arrive, so it is the open itself
// that fails and there is no handle to close.
TEST_F(InetTest, ReceiveTimeOutEndsAStalledAnswer) {
    DWORD timeout = 300;
    ASSERT_TRUE(InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open("/tiles/map/L2/7947/3601.png?fault=hang:120000"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(5)));
}

TEST_F(InetTest, ClosingTheSessionFromAnotherThreadAbortsTheCall) {
    std::thread closer([this] {
        // The delay gives the main thread time to be waiting inside the open when its session is
        // closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        InternetCloseHandle(session);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open("/tiles/map/L2/7947/3601.png?fault=hang:120000"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(5)));
    // The closer reads the session member, so it must have finished before the member is assigned
    // again.
    closer.join();
    // TearDown closes whatever session holds; this gives it a live handle in place of the closed
    // one.
    session = InternetOpenW(L"InetTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
}

TEST_F(InetTest, RequestHandlesSendTheirHeadersAndVerb) {
    const std::wstring host = L"127.0.0.1";
    HINTERNET c = InternetConnectW(session, host.c_str(), static_cast<INTERNET_PORT>(standin->port()),
                                   nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(c, nullptr);
    // The list of accepted types ends with a null pointer.
    LPCWSTR accept[] = {L"*/*", nullptr};
    HINTERNET r =
        HttpOpenRequestW(c, L"GET", L"/http/echo?a=1", L"HTTP/1.1", nullptr, accept, INTERNET_FLAG_RELOAD, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(
        HttpAddRequestHeadersW(r, L"X-One: 1\r\nX-Two: 2\r\n", 0xFFFFFFFF, HTTP_ADDREQ_FLAG_ADD_IF_NEW));
    // ADD_IF_NEW refuses a name that is already present and leaves the first value alone; the
    // echoed request is searched for "again" below to prove it.
    EXPECT_FALSE(HttpAddRequestHeadersW(r, L"X-One: again\r\n", 0xFFFFFFFF, HTTP_ADDREQ_FLAG_ADD_IF_NEW));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_ALREADY_EXISTS));
    ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, nullptr, 0));
    std::string body;
    ASSERT_TRUE(readAll(r, body));
    // The echo target answers with the request it received, one line per part, so the body shows
    // what was really sent.
    EXPECT_NE(body.find("method GET\ntarget /http/echo?a=1\n"), std::string::npos) << body;
    EXPECT_NE(body.find("header X-One: 1\n"), std::string::npos);
    EXPECT_EQ(body.find("again"), std::string::npos);
    EXPECT_NE(body.find("header Accept: */*\n"), std::string::npos);
    InternetCloseHandle(r);
    InternetCloseHandle(c);

    // A streamed send that never writes its announced body fails rather than send a short one.
    c = InternetConnectW(session, host.c_str(), static_cast<INTERNET_PORT>(standin->port()), nullptr, nullptr,
                         INTERNET_SERVICE_HTTP, 0, 0);
    r = HttpOpenRequestW(c, L"POST", L"/http/echo", nullptr, nullptr, nullptr, 0, 0);
    INTERNET_BUFFERSW buffers = {};
    buffers.dwStructSize = sizeof buffers;
    // Announces ten bytes, none of which are written before HttpEndRequestW.
    buffers.dwBufferTotal = 10;
    ASSERT_TRUE(HttpSendRequestExW(r, &buffers, nullptr, HSR_INITIATE, 0));
    EXPECT_FALSE(HttpEndRequestW(r, nullptr, 0, 0));
    InternetCloseHandle(r);
    InternetCloseHandle(c);
    // Only the GET is in the log; the unfinished POST was never recorded as a request.
    EXPECT_EQ(standin->log().requests.size(), 1u);
}

TEST_F(InetTest, CookiesFromAnswersAndFromSetCookieAreSentToMatchingUrls) {
    HINTERNET h = open("/http/set-cookie?served=1");
    ASSERT_NE(h, nullptr);
    // The body is not read: the cookie has been taken from the headers by the time the open
    // returns.
    InternetCloseHandle(h);
    // With a null name the data carries "name=value"; the next call passes name and value apart.
    // Neither gives a path, so it is derived from the URL, and the cookie set for /other/x does
    // not reach /http/echo.
    ASSERT_TRUE(InternetSetCookieW(url("/http/echo").c_str(), nullptr, L"given=2"));
    ASSERT_TRUE(InternetSetCookieW(url("/other/x").c_str(), L"elsewhere", L"3"));
    // A domain the URL's host does not belong to is refused.
    EXPECT_FALSE(InternetSetCookieW(url("/http/echo").c_str(), nullptr, L"evil=1; domain=example.org"));

    h = open("/http/echo");
    ASSERT_NE(h, nullptr);
    std::string body;
    ASSERT_TRUE(readAll(h, body));
    InternetCloseHandle(h);
    EXPECT_NE(body.find("cookie served=1\n"), std::string::npos) << body;
    EXPECT_NE(body.find("cookie given=2\n"), std::string::npos);
    EXPECT_EQ(body.find("elsewhere"), std::string::npos); // another path
    EXPECT_EQ(body.find("evil"), std::string::npos);

    wchar_t text[256];
    // Counted in characters here, unlike the byte sizes of HttpQueryInfoW.
    DWORD size = 256;
    ASSERT_TRUE(InternetGetCookieW(url("/http/echo").c_str(), nullptr, text, &size));
    EXPECT_STREQ(text, L"given=2; served=1"); // the longer path first
    // An expiry in the past deletes.
    ASSERT_TRUE(InternetSetCookieW(url("/http/echo").c_str(), nullptr,
                                   L"given=; expires=Thu, 01 Jan 1970 00:00:00 GMT"));
    // The previous call replaced size with its result, so the capacity is given again.
    size = 256;
    ASSERT_TRUE(InternetGetCookieW(url("/http/echo").c_str(), nullptr, text, &size));
    EXPECT_STREQ(text, L"served=1");
    // Host-only: another host name of the same machine gets nothing.
    size = 256;
    EXPECT_FALSE(
        InternetGetCookieW((L"http://localhost:" + std::to_wstring(standin->port()) + L"/http/echo").c_str(),
                           nullptr, text, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

TEST_F(InetTest, TimeOutOptionsAreKeptAndInherited) {
    DWORD value = 1234, size = sizeof value;
    ASSERT_TRUE(InternetSetOptionW(session, INTERNET_OPTION_SEND_TIMEOUT, &value, sizeof value));
    HINTERNET c = InternetConnectW(session, L"127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    // Cleared so that 1234 can only come from the connection handle, which took it over from the
    // session.
    value = 0;
    ASSERT_TRUE(InternetQueryOptionW(c, INTERNET_OPTION_SEND_TIMEOUT, &value, &size));
    EXPECT_EQ(value, 1234u);
    // An option number that is not known is refused, not silently stored.
    EXPECT_FALSE(InternetSetOptionW(c, 9999, &value, sizeof value));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_OPTION));
    InternetCloseHandle(c);
}

} // namespace
