// The CCTV stream host: "/cctv/<stream>" answers the one test video for every stream the viewer knows,
// "/cctv/streams" lists them; any other name is not found.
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
const char* const kStreams[] = {"cctv35",   "kangwon",   "kangwon2", "chungchong", "chungchong2",
                                "honam2",   "honam",     "honam3",   "honam4",     "kyungbuk2",
                                "kyungbuk", "kyungbuk3", "kyungnam", "kyungnam2"};

// A camera's stream as a player meets it: one answer from the start, which cannot be asked in parts (a
// camera has no end to read a length from). A player told it may seek would look for the Ogg stream's
// length at its end and flush its own pipeline while the decoders are still setting up, which GStreamer
// does not always survive.
Answer videoAnswer(const std::string& video) {
    return Answer{200, "video/ogg", video, {{"Accept-Ranges", "none"}}};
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
                return videoAnswer(*video);
            }
        }
        return Answer::text(404, "no such stream\n");
    });
}

} // namespace kivo::standin
