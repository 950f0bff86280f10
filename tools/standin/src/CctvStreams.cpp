// The CCTV stream host: "/cctv/<stream>" answers the one test video for every stream the viewer knows,
// "/cctv/streams" lists them; any other name is not found.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <httplib.h>

#include "Standin.h"

namespace kivo::standin {

namespace {

// The viewer's first stream and the regions' streams.
const char* const kStreams[] = {"cctv35",  "kangwon",   "kangwon2", "chungchong", "chungchong2",
                                "honam2",  "honam",     "honam3",   "honam4",     "kyungbuk2",
                                "kyungbuk", "kyungbuk3", "kyungnam", "kyungnam2"};

// The players seek in the file (an Ogg stream's length is read from its end): "bytes=FIRST-[LAST]" gets
// that part, anything else the whole file.
Answer videoAnswer(const std::string& video, const std::string& range) {
    unsigned long long first = 0;
    unsigned long long last = video.size() - 1;
    const bool partial = range.rfind("bytes=", 0) == 0 &&
                         std::sscanf(range.c_str() + 6, "%llu-%llu", &first, &last) >= 1 && first < video.size();
    if (!partial) {
        return Answer{200, "video/ogg", video, {{"Accept-Ranges", "bytes"}}};
    }
    last = std::min<unsigned long long>(last, video.size() - 1);
    if (last < first) {
        return Answer::text(416, "range not satisfiable\n");
    }
    const std::string contentRange =
        "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(video.size());
    return Answer{206,
                  "video/ogg",
                  video.substr(first, last - first + 1),
                  {{"Accept-Ranges", "bytes"}, {"Content-Range", contentRange}}};
}

} // namespace

void addCctvRoutes(Standin& standin, const std::string& videoFile) {
    auto video = std::make_shared<std::string>();
    if (!videoFile.empty()) {
        std::ifstream in(videoFile, std::ios::binary);
        video->assign(std::istreambuf_iterator<char>(in), {});
    }
    standin.addRoute("/cctv", [video](const httplib::Request& req, std::string_view rest, const FaultSet&) {
        std::string name(rest.empty() ? rest : rest.substr(1));
        if (name == "streams") {
            std::ostringstream list;
            for (const char* s : kStreams) {
                list << s << "\n";
            }
            return Answer::text(200, list.str());
        }
        for (const char* s : kStreams) {
            if (name == s) {
                if (video->empty()) {
                    return Answer::text(503, "no video was given to the stand-in\n");
                }
                return videoAnswer(*video, req.get_header_value("Range"));
            }
        }
        return Answer::text(404, "no such stream\n");
    });
}

} // namespace kivo::standin
