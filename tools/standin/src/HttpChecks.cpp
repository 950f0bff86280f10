// Endpoints for checking the HTTP clients: an echo of the request and a Set-Cookie answer.
#include "Hosts.h"
#include "Standin.h"

#include <httplib.h>

namespace kivo::standin {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// RFC 6265: a cookie name is a token, a value has no blanks, quotes, commas, semicolons or backslashes.
bool isToken(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    for (unsigned char c : s) {
        if (c <= 0x20 || c >= 0x7f ||
            std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool isCookieValue(std::string_view s) {
    for (unsigned char c : s) {
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == ',' || c == ';' || c == '\\') {
            return false;
        }
    }
    return true;
}

// Answers "method", "target", one "header" line per request header and one "cookie" line per cookie.
Answer echo(const httplib::Request& req, std::string_view, const FaultSet&) {
    std::string out = "method " + req.method + "\ntarget " + req.target + "\n";
    for (const auto& [name, value] : sentHeaders(req)) {
        out += "header " + name + ": " + value + "\n";
    }
    for (std::size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
        const std::string header = req.get_header_value("Cookie", i);
        std::string_view list = header;
        while (!list.empty()) {
            const auto semi = list.find(';');
            const std::string_view item = trim(list.substr(0, semi));
            list = semi == std::string_view::npos ? std::string_view() : list.substr(semi + 1);
            if (!item.empty()) {
                out += "cookie " + std::string(item) + "\n";
            }
        }
    }
    return Answer::text(200, std::move(out));
}

// "/http/set-cookie?a=1&b=2" answers "Set-Cookie: a=1; Path=/" and "Set-Cookie: b=2; Path=/".
Answer setCookie(const httplib::Request& req, std::string_view, const FaultSet&) {
    Answer a = Answer::text(200, "");
    for (const auto& [name, value] : req.params) {
        if (name == "fault") {
            continue;
        }
        if (!isToken(name) || !isCookieValue(value)) {
            return Answer::text(400, "bad cookie name or value\n");
        }
        a.headers.emplace_back("Set-Cookie", name + "=" + value + "; Path=/");
        a.body += "set " + name + "=" + value + "\n";
    }
    return a;
}

} // namespace

void addHttpCheckRoutes(Standin& standin) {
    standin.addRoute(std::string(hosts::kHttpChecks) + "/echo", echo);
    standin.addRoute(std::string(hosts::kHttpChecks) + "/set-cookie", setCookie);
}

} // namespace kivo::standin
