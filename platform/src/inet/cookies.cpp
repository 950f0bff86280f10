// The process-wide cookie store: filled by InternetSetCookieW and by answers' Set-Cookie headers, read
// by every request of every session.
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "internal.h"
#include "platform/kernel.h"

namespace platform::inet {
namespace {

// Cookies are kept in one in-memory list shared by all callers, and gMutex guards both the list
// and the creation counter. Storing resolves the URL to host, path and scheme, parses the
// attributes into a local Cookie, and takes the lock only to insert, replace or delete. Reading
// resolves the URL the same way, drops expired entries, copies out the matches and sorts and joins
// them after the lock is released. The exported calls at the end convert wide strings and turn an
// empty or refused result into a last-error code.
struct Cookie {
    std::string name, value, domain, path;
    bool hostOnly = true;
    bool secure = false;
    int64_t expiry = 0; // seconds since 1970; 0: for the run only
    uint64_t created = 0;
};

std::mutex gMutex;
std::vector<Cookie> gCookies;
// A counter rather than a clock, so two cookies stored in the same instant still have a definite
// order.
uint64_t gCreated = 0;

int64_t nowUnix() {
    // 100-nanosecond ticks since 1601 become seconds, then the 1601 to 1970 gap is taken off:
    // 116444736000000000 ticks give 0.
    return static_cast<int64_t>(fileTimeNow() / 10000000ULL) - 11644473600LL;
}

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

struct Target {
    std::string host, path;
    bool secure = false;
};

bool targetOf(const std::string& url, Target& t) {
    UrlParts p;
    if (!parseUrl(widen(url), p) || (p.scheme != INTERNET_SCHEME_HTTP && p.scheme != INTERNET_SCHEME_HTTPS)) {
        return false;
    }
    t.host = lower(narrow(p.host));
    // The cut is made on the wide text, where both sizes count the same units; in UTF-8 one
    // character may take several bytes.
    std::string path = narrow(p.path.substr(0, p.path.size() - p.extra.size()));
    t.path = path.empty() || path[0] != '/' ? "/" : path;
    t.secure = p.scheme == INTERNET_SCHEME_HTTPS;
    return !t.host.empty();
}

bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) {
        return true;
    }
    return host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) {
        return true;
    }
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) {
        return false;
    }
    // The index is in range: equal paths returned earlier, so a request path with this prefix is
    // longer. Cookie path /shop takes /shop/cart but not /shopping.
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::string defaultPath(const std::string& requestPath) {
    const size_t slash = requestPath.rfind('/');
    // /a/b/c gives /a/b, while /a gives / because its only slash is the first character.
    return slash == std::string::npos || slash == 0 ? "/" : requestPath.substr(0, slash);
}

} // namespace

// The transfer's header callback passes curl's effective URL, so a cookie set during a redirect is
// checked against the host that sent it.
bool storeCookie(const std::string& url, const std::string& setCookie) {
    Target t;
    if (!targetOf(url, t)) {
        return false;
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    // The <= makes even an empty string yield one part, so parts[0] below exists. A trailing
    // semicolon adds an empty part, which matches no attribute.
    while (pos <= setCookie.size()) {
        size_t semi = setCookie.find(';', pos);
        if (semi == std::string::npos) {
            semi = setCookie.size();
        }
        parts.push_back(trim(setCookie.substr(pos, semi - pos)));
        pos = semi + 1;
    }
    const size_t eq = parts[0].find('=');
    if (eq == std::string::npos) {
        return false;
    }
    Cookie c;
    c.name = trim(parts[0].substr(0, eq));
    c.value = trim(parts[0].substr(eq + 1));
    if (c.name.empty()) {
        return false;
    }
    c.domain = t.host;
    c.path = defaultPath(t.path);
    bool expired = false;
    bool haveMaxAge = false;
    for (size_t i = 1; i < parts.size(); ++i) {
        const size_t e = parts[i].find('=');
        // With no '=', e is npos and substr takes the whole part, which is how a bare Secure is
        // recognised.
        const std::string key = lower(trim(parts[i].substr(0, e)));
        const std::string value = e == std::string::npos ? std::string() : trim(parts[i].substr(e + 1));
        if (key == "domain" && !value.empty()) {
            std::string d = lower(value[0] == '.' ? value.substr(1) : value);
            if (d.empty() || !domainMatches(t.host, d)) {
                return false; // a cookie for a host this URL does not belong to
            }
            c.domain = d;
            c.hostOnly = false;
        } else if (key == "path" && !value.empty() && value[0] == '/') {
            c.path = value;
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "max-age" && !value.empty()) {
            haveMaxAge = true;
            const long long seconds = std::strtoll(value.c_str(), nullptr, 10);
            if (seconds <= 0) {
                expired = true;
            } else {
                c.expiry = nowUnix() + seconds;
            }
        } else if (key == "expires" && !haveMaxAge) {
            const time_t when = curl_getdate(value.c_str(), nullptr);
            // A date curl cannot parse leaves the expiry as it was.
            if (when != -1) {
                if (when <= nowUnix()) {
                    expired = true;
                } else {
                    c.expiry = when;
                }
            }
        }
    }
    std::lock_guard<std::mutex> guard(gMutex);
    auto same = std::find_if(gCookies.begin(), gCookies.end(), [&](const Cookie& o) {
        // hostOnly is not part of the identity, so a cookie with Domain=example.com replaces a
        // host-only one of the same name and path set by example.com.
        return o.name == c.name && o.domain == c.domain && o.path == c.path;
    });
    if (expired) {
        if (same != gCookies.end()) {
            gCookies.erase(same);
        }
        // Deletion counts as success even when no such cookie was stored.
        return true;
    }
    if (same != gCookies.end()) {
        // A replaced cookie keeps its age, so updating a value does not move it in the header.
        c.created = same->created;
        *same = c;
    } else {
        c.created = ++gCreated;
        gCookies.push_back(c);
    }
    return true;
}

std::string cookieHeaderFor(const std::string& url, const std::string* name) {
    Target t;
    if (!targetOf(url, t)) {
        return std::string();
    }
    const int64_t now = nowUnix();
    std::vector<Cookie> chosen;
    {
        std::lock_guard<std::mutex> guard(gMutex);
        // Expired cookies leave the list here, not when others are stored; expiry 0 is exempt.
        gCookies.erase(std::remove_if(gCookies.begin(), gCookies.end(),
                                      [&](const Cookie& c) { return c.expiry != 0 && c.expiry <= now; }),
                       gCookies.end());
        for (const Cookie& c : gCookies) {
            const bool hostOk = c.hostOnly ? c.domain == t.host : domainMatches(t.host, c.domain);
            if (hostOk && pathMatches(t.path, c.path) && (!c.secure || t.secure) &&
                (!name || c.name == *name)) {
                chosen.push_back(c);
            }
        }
    }
    // Longer paths first, then the older cookie.
    std::stable_sort(chosen.begin(), chosen.end(), [](const Cookie& a, const Cookie& b) {
        // /shop/cart goes before /shop, and / comes last; equal lengths fall back to the creation
        // number.
        return a.path.size() != b.path.size() ? a.path.size() > b.path.size() : a.created < b.created;
    });
    std::string header;
    for (const Cookie& c : chosen) {
        header += (header.empty() ? "" : "; ") + c.name + "=" + c.value;
    }
    return header;
}

void clearCookies() {
    std::lock_guard<std::mutex> guard(gMutex);
    gCookies.clear();
}

} // namespace platform::inet

BOOL InternetSetCookieW(LPCWSTR url, LPCWSTR cookieName, LPCWSTR cookieData) {
    if (!url || !cookieData) {
        return platform::inet::failWith(ERROR_INVALID_PARAMETER);
    }
    std::string data = platform::inet::narrow(cookieData);
    // Without a name, the data must carry its own name=value. With one, "id" and "7; path=/"
    // become "id=7; path=/", so attributes in the data still apply.
    if (cookieName && *cookieName) {
        data = platform::inet::narrow(cookieName) + "=" + data;
    }
    if (!platform::inet::storeCookie(platform::inet::wireUrl(url), data)) {
        return platform::inet::failWith(ERROR_INVALID_PARAMETER);
    }
    return TRUE;
}

// The text is in name=value form even when one name is asked for; a null or empty name selects all
// cookies for the URL.
BOOL InternetGetCookieW(LPCWSTR url, LPCWSTR cookieName, LPWSTR cookieData, LPDWORD size) {
    if (!url || !size) {
        return platform::inet::failWith(ERROR_INVALID_PARAMETER);
    }
    std::string name = cookieName ? platform::inet::narrow(cookieName) : std::string();
    const std::wstring text = platform::inet::widen(platform::inet::cookieHeaderFor(
        platform::inet::wireUrl(url), cookieName && *cookieName ? &name : nullptr));
    if (text.empty()) {
        return platform::inet::failWith(ERROR_NO_MORE_ITEMS);
    }
    return platform::inet::copyWideOut(text, cookieData, size);
}

void platform::clearInternetCookies() {
    platform::inet::clearCookies();
}
