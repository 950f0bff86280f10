#include "foundation/net/NetConnection.h"

#include "foundation/core/BasicString.h"
#include "foundation/net/NetHeaderMap.h"
#include "platform/inet.h"
#include "platform/text.h"

NetConnection::~NetConnection() {
    _listener = nullptr;
    releaseAndClear(_requestHeaders);
}

void NetConnection::setRequestHeaders(NetHeaderMap* map) {
    setRetained(_requestHeaders, map);
}

std::wstring applyRequestHeaders(NetHeaderMap* map, const wchar_t* url) {
    std::wstring block;
    auto* basic = dynamic_cast<BasicNetHeaderMap*>(map);
    if (!basic) {
        return block;
    }
    for (const auto& [name, value] : basic->entries()) {
        if (name.empty() || !value || value->isEmpty()) {
            continue;
        }
        if (_wcsicmp(name.c_str(), L"cookie") == 0) {
            if (url) {
                InternetSetCookieW(url, nullptr, value->c_str());
            }
            continue;
        }
        block += name + L": " + value->c_str() + L"\r\n";
    }
    return block;
}
