// The update server. The description answers the query the updater sends: exactly lang=ko, platform,
// deviceModelName and installedVersion in that order; any other query gets code 400 and no item, so a
// client that builds its URL wrongly sees it.
#include "Update.h"

#include "Hosts.h"
#include "ServiceXml.h"
#include "Standin.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>

namespace kivo::standin {
namespace {

// Two minutes: a larger number given with no-answer is cut down to this.
constexpr int kMaxNoAnswerMs = 120000;

// The query's keys in order, from the raw target (the library's parameter map does not keep the order).
std::vector<std::string> queryKeys(const std::string& target) {
    // Keeps the part of each pair before its first '=', undecoded: "?lang=ko&platform=a" gives
    // lang and platform. A pair without '=' is kept whole, "a=1&&b=2" yields an empty key between
    // the two, and a trailing '&' adds nothing.
    std::vector<std::string> keys;
    const auto q = target.find('?');
    if (q == std::string::npos) {
        return keys;
    }
    std::string_view rest = std::string_view(target).substr(q + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        keys.emplace_back(pair.substr(0, pair.find('=')));
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return keys;
}

bool wellFormedQuery(const httplib::Request& req) {
    const std::vector<std::string> expected{"lang", "platform", "deviceModelName", "installedVersion"};
    // Comparing whole vectors makes a missing, extra, repeated or reordered key fail. Of the
    // values only lang is checked; the other three may even be empty.
    return queryKeys(req.target) == expected && req.get_param_value("lang") == "ko";
}

std::string baseUrl(const httplib::Request& req) {
    // Built from the Host header, so links lead back to the address and port the client itself
    // used, whichever port was bound.
    return "http://" + req.get_header_value("Host") + hosts::kUpdate;
}

std::string description(const httplib::Request& req, const UpdateFixture& fixture, const UpdateSwitches& sw) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<result>\n";
    // Checked before the switches, so a badly formed query gets 400 even while server-error is on.
    // Both early returns give complete documents that malformed does not touch.
    if (!wellFormedQuery(req)) {
        return xml + "  <code>400</code>\n  <status>BAD_REQUEST</status>\n"
                     "  <description>요청 형식이 올바르지 않습니다.</description>\n</result>\n";
    }
    if (sw.has("server-error")) {
        return xml +
               "  <code>500</code>\n  <status>ERROR</status>\n"
               "  <description>서버 점검 중입니다. 잠시 후 다시 시도해 주십시오.</description>\n</result>\n";
    }
    xml += "  <code>200</code>\n  <status>OK</status>\n  <description>최신 버전</description>\n";
    if (!sw.has("no-items")) {
        for (const UpdateFile& f : fixture.files()) {
            std::string url = baseUrl(req) + "/files/" + f.urlName;
            // The fault rides in the link and so strikes when the file is fetched, not here.
            if (sw.has("cut", f.urlName)) {
                url += "?fault=truncate";
            }
            std::string md5 = f.md5;
            if (sw.has("wrong-checksum", f.urlName)) {
                // Reversing keeps the length and the hex digits, so the value still looks like a
                // digest and has to be compared with the file's bytes to show the mismatch.
                std::reverse(md5.begin(), md5.end());
            }
            xml += "  <item type=\"" + f.type + "\">\n";
            xml += "    <newVersion>" + f.newVersion + "</newVersion>\n";
            xml += "    <criticalVersion>" + f.criticalVersion + "</criticalVersion>\n";
            xml += "    <localFileName>" + xmlEscape(f.localFileName) + "</localFileName>\n";
            xml += "    <fileUrl>" + xmlEscape(url) + "</fileUrl>\n";
            xml += "    <fileSize>" + std::to_string(f.content.size()) + "</fileSize>\n";
            xml += "    <hashcode>" + md5 + "</hashcode>\n";
            xml += "    <specialPath>" + f.specialPath + "</specialPath>\n";
            xml += "    <targetPath>" + xmlEscape(f.targetPath) + "</targetPath>\n";
            xml += "  </item>\n";
        }
    }
    xml += "</result>\n";
    if (sw.has("malformed")) {
        xml.resize(xml.size() / 2);
    }
    return xml;
}

Answer redirect(const httplib::Request& req, std::string_view rest) {
    Answer a = Answer::text(302, "moved\n");
    const auto q = req.target.find('?');
    const std::string query = q == std::string::npos ? "" : req.target.substr(q);
    // "/files/a.dat?x=1" becomes "/update/moved/files/a.dat?x=1" after the host. The query must go
    // along: the description checks it again at the new place, and a cut file carries its fault
    // there.
    a.headers.emplace_back("Location", baseUrl(req) + "/moved" + std::string(rest) + query);
    return a;
}

} // namespace

bool UpdateSwitches::set(std::string_view list, std::string& error) {
    static const std::vector<std::string> kKnown{"wrong-checksum", "cut",         "missing-file",
                                                 "malformed",      "no-answer",   "redirect",
                                                 "no-items",       "server-error"};
    // Parsed into a local list first: an unknown name returns before the swap, so the switches in
    // force stay as they were. An empty list ends as an empty vector and turns everything off.
    std::vector<Switch> parsed;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (item.empty()) {
            continue;
        }
        const auto colon = item.find(':');
        // Splits at the first colon: "no-answer:500" gives the name no-answer and the arg 500.
        // Only the name is checked against the known ones.
        Switch s{std::string(item.substr(0, colon)),
                 colon == std::string_view::npos ? "" : std::string(item.substr(colon + 1))};
        if (std::find(kKnown.begin(), kKnown.end(), s.name) == kKnown.end()) {
            error = "unknown update switch " + s.name;
            return false;
        }
        parsed.push_back(std::move(s));
    }
    std::lock_guard lock(_mutex);
    _switches = std::move(parsed);
    return true;
}

std::string UpdateSwitches::describe() const {
    std::lock_guard lock(_mutex);
    std::string out;
    for (const Switch& s : _switches) {
        out += (out.empty() ? "" : ",") + s.name + (s.arg.empty() ? "" : ":" + s.arg);
    }
    return out;
}

bool UpdateSwitches::has(const std::string& name, const std::string& file) const {
    std::lock_guard lock(_mutex);
    for (const Switch& s : _switches) {
        // An empty arg covers every file, and an empty file asks whether the switch is on at all.
        // With "cut:a.dat" set, has("cut", "b.dat") is false but has("cut") is true.
        if (s.name == name && (s.arg.empty() || file.empty() || s.arg == file)) {
            return true;
        }
    }
    return false;
}

int UpdateSwitches::argNumber(const std::string& name, int fallback) const {
    std::lock_guard lock(_mutex);
    for (const Switch& s : _switches) {
        // Entries without an arg are passed over, so "no-answer,no-answer:500" gives 500. An arg
        // that is not a number gives 0, not the fallback.
        if (s.name == name && !s.arg.empty()) {
            return std::atoi(s.arg.c_str());
        }
    }
    return fallback;
}

void addUpdateRoutes(Standin& standin, const UpdateFixture& fixture, UpdateSwitches& switches) {
    // The routes hold copies of this lambda, but all refer to the same fixture and switches, so a
    // change through the control route reaches them.
    auto serve = [&standin, &fixture, &switches](const httplib::Request& req, std::string_view rest,
                                                 bool moved) {
        if (rest == "/mm/wm/system/updateInfo.xml") {
            // The moved test ends the chain after one hop; without it the new place would redirect
            // to itself. With no-answer also on, the 302 goes out at once and the wait follows
            // there.
            if (!moved && switches.has("redirect")) {
                return redirect(req, rest);
            }
            if (switches.has("no-answer")) {
                // Plain no-answer waits 60000 ms, no-answer:200000 is clamped to 120000 and a
                // negative number to 0. The switches' lock is not held during the wait.
                const int ms = std::clamp(switches.argNumber("no-answer", 60000), 0, kMaxNoAnswerMs);
                standin.sleepFor(ms);
                return Answer{504, "", "", {}};
            }
            return Answer{200, "text/xml; charset=utf-8", description(req, fixture, switches), {}};
        }
        if (rest.starts_with("/files/")) {
            const std::string name(rest.substr(7));
            const UpdateFile* f = fixture.find(name);
            if (!f || switches.has("missing-file", name)) {
                return Answer::text(404, "no such file\n");
            }
            if (!moved && switches.has("redirect")) {
                return redirect(req, rest);
            }
            return Answer{200, "application/octet-stream", f->content, {}};
        }
        return Answer::text(404, "no such update resource\n");
    };
    standin.addRoute(std::string(hosts::kUpdate) + "/mm",
                     [serve](const httplib::Request& req, std::string_view rest, const FaultSet&) {
                         // Puts back the prefix the route took off, since serve compares paths
                         // that start with it. The moved route passes its rest on as it is,
                         // because there "/mm" or "/files" still follows.
                         return serve(req, std::string("/mm") + std::string(rest), false);
                     });
    standin.addRoute(std::string(hosts::kUpdate) + "/files",
                     [serve](const httplib::Request& req, std::string_view rest, const FaultSet&) {
                         return serve(req, std::string("/files") + std::string(rest), false);
                     });
    standin.addRoute(std::string(hosts::kUpdate) + "/moved",
                     [serve](const httplib::Request& req, std::string_view rest, const FaultSet&) {
                         return serve(req, rest, true);
                     });
    standin.addRoute(std::string(hosts::kUpdate) + "/control",
                     [&switches](const httplib::Request& req, std::string_view rest, const FaultSet&) {
                         if (rest != "/faults") {
                             return Answer::text(404, "no such control\n");
                         }
                         if (req.has_param("set")) {
                             std::string error;
                             // An empty "set=" clears the switches; a rejected list leaves them
                             // unchanged.
                             if (!switches.set(req.get_param_value("set"), error)) {
                                 return Answer::text(400, error + "\n");
                             }
                         }
                         return Answer::text(200, switches.describe() + "\n");
                     });
}

} // namespace kivo::standin
