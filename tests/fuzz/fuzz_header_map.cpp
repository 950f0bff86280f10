// Answer headers into the header map, as both HTTP roads build it, and request-header blocks into a
// request, as the platform parses them. The input is the raw header text after the status line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/core/BasicString.h"
#include "foundation/net/NetConnection.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/net/NetQuery.h"
#include "platform/inet.h"
#include "platform/text.h"

namespace {

HINTERNET gSession = nullptr;
HINTERNET gConnection = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gSession = InternetOpenW(L"fuzz", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    gConnection = InternetConnectW(gSession, L"127.0.0.1", 9, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!gConnection) {
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = platform::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring raw = L"HTTP/1.1 200 OK\r\n" + text + L"\r\n\r\n";

    BasicNetHeaderMap* map = new BasicNetHeaderMap();
    forEachHeaderLineOf(raw, [map](const std::wstring& name, const std::wstring& rest) {
        const size_t start = rest.find_first_not_of(L' ');
        BasicString* value =
            new BasicString(start == std::wstring::npos ? std::wstring() : rest.substr(start));
        map->set(name.c_str(), value);
        // What was just set must be found (under the name up to its first NUL, as the map takes it).
        if (name.c_str()[0] != 0 && !value->isBlank() && map->get(name.c_str()) != value) {
            abort();
        }
        value->release();
        return true;
    });
    // The same map as request headers: a block, and cookies into the store.
    const std::wstring block = applyRequestHeaders(map, L"http://127.0.0.1/fuzz/path");
    map->release();

    HINTERNET request = HttpOpenRequestW(gConnection, L"GET", L"/", nullptr, nullptr, nullptr, 0, 0);
    HttpAddRequestHeadersW(request, text.c_str(), DWORD(text.size()), HTTP_ADDREQ_FLAG_ADD);
    HttpAddRequestHeadersW(request, text.c_str(), DWORD(text.size()), HTTP_ADDREQ_FLAG_COALESCE);
    HttpAddRequestHeadersW(request, block.c_str(), 0xFFFFFFFF, HTTP_ADDREQ_FLAG_REPLACE);
    InternetCloseHandle(request);
    platform::clearInternetCookies();
    return 0;
}
