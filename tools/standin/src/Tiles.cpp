// Synthetic tiles of every map kind, each a flat colour (standin/TileColor.h), and the drawn panorama images.
#include "Hosts.h"
#include "Images.h"
#include "MapTiles.h"
#include "PanoramaImages.h"
#include "Standin.h"
#include "standin/TileColor.h"

#include <charconv>
#include <optional>

namespace kivo::standin {
namespace {

// The engine's levels 0..11 are the servers' 2..13.
constexpr int kMinServerLevel = 2, kMaxServerLevel = 13;

// Reads a number from the front and leaves the rest for the next step. A minus sign is accepted, a
// plus sign or blank is not; on failure, overflow included, the text stays as it was.
bool takeInt(std::string_view& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end == s.data()) {
        return false;
    }
    s.remove_prefix(end - s.data());
    return true;
}

// An empty literal always matches, which is how hosts without a lead pass through parseTilePath.
bool takeLiteral(std::string_view& s, std::string_view literal) {
    if (!s.starts_with(literal)) {
        return false;
    }
    s.remove_prefix(literal.size());
    return true;
}

struct TilePosition {
    int level = 0, row = 0, column = 0;
};

// "<lead>/L<level>/<row>/<column><extension>", the row before the column as the URLs have it.
std::optional<TilePosition> parseTilePath(std::string_view s, std::string_view lead,
                                          std::string_view extension) {
    TilePosition t;
    // Each step eats its part from the front: with no lead, "/L5/12/34.png" gives level 5, row 12,
    // column 34 and leaves ".png". The rest must equal the extension exactly, so anything after it
    // is refused.
    if (!takeLiteral(s, lead) || !takeLiteral(s, "/L") || !takeInt(s, t.level) || !takeLiteral(s, "/") ||
        !takeInt(s, t.row) || !takeLiteral(s, "/") || !takeInt(s, t.column) || s != extension) {
        return std::nullopt;
    }
    if (t.level < kMinServerLevel || t.level > kMaxServerLevel) {
        return std::nullopt;
    }
    return t;
}

Image flatImage(TileKind kind, TileColor color, int width, int height) {
    // Overlay kinds carry a fourth channel for alpha; the others are plain RGB.
    const int channels = isOverlay(kind) ? 4 : 3;
    Image image{width, height, channels, {}};
    // Widened before multiplying, so that the large sides of an oversize fault do not overflow
    // int.
    image.pixels.resize(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        // Alpha depends on the row alone, so it is worked out once per row.
        const std::uint8_t alpha = tileAlpha(kind, y, height);
        for (int x = 0; x < width; ++x) {
            // Rows are packed without padding: at width 256 with 3 channels, x = 10 in row 2
            // starts at byte (512 + 10) * 3 = 1566.
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * channels];
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            if (channels == 4) {
                p[3] = alpha;
            }
        }
    }
    return image;
}

// Decides both the encoder and the content type, so it has to agree with the extensions given in
// addTileRoutes.
bool isJpegKind(TileKind kind) {
    return kind == TileKind::Aerial || kind == TileKind::Hybrid || kind == TileKind::PanoramaThumbnail ||
           kind == TileKind::PanoramaTile;
}

Answer imageAnswer(TileKind kind, TileColor color, int width, int height, const FaultSet& faults) {
    if (faults.oversizePx > 0) {
        // The fault gives one number, so the image becomes a square of that side whatever size was
        // asked for.
        width = height = faults.oversizePx;
    }
    const Image image = flatImage(kind, color, width, height);
    const bool jpeg = isJpegKind(kind);
    std::string bytes = jpeg ? encodeJpeg(image, 95) : encodePng(image);
    // No bytes means the encoder failed; a 500 keeps that apart from a valid but empty image.
    if (bytes.empty()) {
        return Answer::text(500, "image encoding failed\n");
    }
    return {200, jpeg ? "image/jpeg" : "image/png", std::move(bytes), {}};
}

Answer notFound(std::string_view what) {
    return Answer::text(404, "no such " + std::string(what) + "\n");
}

// Encodes an image that is already drawn, so the caller must have applied any oversize fault
// before.
Answer encodedAnswer(TileKind kind, const Image& image) {
    const bool jpeg = isJpegKind(kind);
    std::string bytes = jpeg ? encodeJpeg(image, 90) : encodePng(image);
    if (bytes.empty()) {
        return Answer::text(500, "image encoding failed\n");
    }
    return {200, jpeg ? "image/jpeg" : "image/png", std::move(bytes), {}};
}

// With map-like tiles, a normal request gets the drawn tile; an oversized fault keeps the flat image.
Standin::Handler tileHost(TileKind kind, std::string_view lead, std::string_view extension,
                          const MapTiles* mapLike) {
    // The two views are copied but not their text, so lead and extension must outlive the server,
    // as string literals do.
    return [kind, lead, extension, mapLike](const httplib::Request&, std::string_view rest,
                                            const FaultSet& faults) {
        const auto t = parseTilePath(rest, lead, extension);
        if (!t) {
            return notFound("tile");
        }
        if (mapLike && faults.oversizePx <= 0) {
            // The path has the row first, but the drawing and the colour take the column first;
            // swapping them would transpose the map.
            return encodedAnswer(kind, mapLike->render(kind, t->level, t->column, t->row));
        }
        return imageAnswer(kind, tileColor(kind, t->level, t->column, t->row), kTileSize, kTileSize, faults);
    };
}

// A mirror serves tile n of a photograph as "<image path>/<name>_NN.jpg", NN = n + 1 from 01 to 32.
std::optional<int> panoramaTileNumber(std::string_view rest) {
    // "_NN.jpg" is 7 characters, so 8 leaves at least one before it. In "/a_05.jpg" the underscore
    // is at 9 - 7 = 2 and the digits start at 3, which gives tile 4.
    if (rest.size() < 8 || !rest.ends_with(".jpg") || rest[rest.size() - 7] != '_') {
        return std::nullopt;
    }
    std::string_view digits = rest.substr(rest.size() - 6, 2);
    int nn = 0;
    // The leftover check refuses "5x", where reading stops after the 5; the range refuses "00",
    // "33" and "-1".
    if (!takeInt(digits, nn) || !digits.empty() || nn < 1 || nn > 32) {
        return std::nullopt;
    }
    return nn - 1;
}

Answer panoramaThumbnail(const httplib::Request&, std::string_view rest, const FaultSet& faults) {
    // Asks for at least two characters before ".jpg": the slash and one of the name.
    if (rest.size() < 6 || !rest.ends_with(".jpg")) {
        return notFound("panorama thumbnail");
    }
    const int w = faults.oversizePx > 0 ? faults.oversizePx : kPanoramaThumbnailWidth;
    const int h = faults.oversizePx > 0 ? faults.oversizePx : kPanoramaThumbnailHeight;
    // The path without ".jpg" names the photograph. The -1 stands where panoramaTile passes a tile
    // number from 0 to 31.
    return encodedAnswer(TileKind::PanoramaThumbnail,
                         panoramaImage(rest.substr(0, rest.size() - 4), -1, w, h));
}

Answer panoramaTile(const httplib::Request&, std::string_view rest, const FaultSet& faults) {
    const auto n = panoramaTileNumber(rest);
    if (!n) {
        return notFound("panorama tile");
    }
    const int side = faults.oversizePx > 0 ? faults.oversizePx : kPanoramaTileSize;
    // Cutting at the last slash drops the file name, so "/x/id/n_01.jpg" gives "/x/id", the same
    // path the thumbnail "/x/id.jpg" gives. The name before the underscore is not looked at. A
    // slash is sure to be found, as a non-empty rest starts with one.
    return encodedAnswer(TileKind::PanoramaTile,
                         panoramaImage(rest.substr(0, rest.rfind('/')), *n, side, side));
}

} // namespace

void addTileRoutes(Standin& standin, const MapTiles* mapLike) {
    standin.addRoute(hosts::kTilesMap, tileHost(TileKind::Map, "", ".png", mapLike));
    standin.addRoute(hosts::kTilesAerial, tileHost(TileKind::Aerial, "", ".jpg", mapLike));
    standin.addRoute(hosts::kTilesHybrid, tileHost(TileKind::Hybrid, "", ".jpg", mapLike));
    // The only tile host whose paths have a fixed part before the level.
    standin.addRoute(hosts::kTilesTraffic,
                     tileHost(TileKind::Traffic, "/map/mapdata/mobile", ".png", mapLike));
    standin.addRoute(hosts::kTilesCoverage, tileHost(TileKind::Coverage, "", ".png", mapLike));
    standin.addRoute(hosts::kPanoramaImages, panoramaThumbnail);
    for (int mirror = 0; mirror < 4; ++mirror) {
        // The mirrors' prefixes are the thumbnail prefix with a digit from 0 to 3 added. They do
        // not clash with it, since routes match whole segments.
        standin.addRoute(std::string(hosts::kPanoramaImages) + std::to_string(mirror), panoramaTile);
    }
}

} // namespace kivo::standin
