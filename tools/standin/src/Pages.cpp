// Small HTML pages of our own for the HTML view: files under data/pages, and their images drawn here.
#include "standin/Pages.h"
#include "Hosts.h"
#include "Images.h"
#include "Standin.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

namespace kivo::standin {
namespace {

// Only plain names: no folders, no dots but the extension's, so nothing outside the pages is served.
bool plainName(std::string_view name, std::string_view extension) {
    if (name.size() <= extension.size() || !name.ends_with(extension)) {
        return false;
    }
    for (char c : name.substr(0, name.size() - extension.size())) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_')) {
            return false;
        }
    }
    return true;
}

// A 48 x 48 square of one colour, the colour the tests look for.
std::string square() {
    Image image;
    image.width = image.height = 48;
    image.channels = 3;
    image.pixels.resize(48 * 48 * 3);
    for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
        image.pixels[i] = kPageSquareRed;
        image.pixels[i + 1] = kPageSquareGreen;
        image.pixels[i + 2] = kPageSquareBlue;
    }
    return encodePng(image);
}

} // namespace

void addPageRoutes(Standin& standin, const std::string& dataFolder) {
    const std::string folder = dataFolder + "/pages/";
    standin.addRoute(
        hosts::kPages, [folder](const httplib::Request&, std::string_view rest, const FaultSet&) {
            if (rest == "/images/square.png") {
                return Answer{200, "image/png", square(), {}};
            }
            if (rest == "/images/corrupt.png") {
                return Answer{200, "image/png", std::string("\x89PNG\r\n\x1a\n-not-an-image", 22), {}};
            }
            if (!rest.starts_with("/") || !plainName(rest.substr(1), ".html")) {
                return Answer::text(404, "no such page\n");
            }
            std::ifstream in(folder + std::string(rest.substr(1)), std::ios::binary);
            if (!in) {
                return Answer::text(404, "no such page\n");
            }
            std::ostringstream body;
            body << in.rdbuf();
            return Answer{200, "text/html; charset=utf-8", body.str(), {}};
        });
}

} // namespace kivo::standin
