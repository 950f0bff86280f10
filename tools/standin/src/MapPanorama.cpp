// Panorama answers: the chain of linked photographs by id or around a point, whether an area holds any,
// and every photograph as a named point.
#include "MapService.h"
#include "RouteGeometry.h"

#include <algorithm>
#include <cmath>

namespace kivo::standin {
namespace {

constexpr const char* kXmlType = "application/xml; charset=utf-8";

std::string imagePathOf(const XmlFaults& f, const PanoramaPhoto& p) {
    if (f.imgPath == 1) {
        return p.id;
    }
    if (f.imgPath == 2) {
        return ".elsewhere.example" + p.imagePath();
    }
    return p.imagePath();
}

std::string photoAttributes(const XmlFaults& f, const ServiceWorld& world, const PanoramaPhoto& p) {
    const MapPoint c = toCong(p.at);
    const StreetAddress* address = nearestOf(world.addresses, p.at);
    std::string date = p.date;
    if (f.badDate) {
        date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    }
    return xmlAttr("id", f.ampIds ? p.id + "&v=2" : p.id) + " address=\"" +
           xmlName(f, address ? address->text : "") + "\"" + xmlAttr("angle", coordText(p.angle)) +
           xmlAttr("cnt", std::to_string(p.links.size())) + xmlAttr("date", date) +
           xmlAttr("imgPath", imagePathOf(f, p)) + xmlAttr("photoX", coordText(c.x)) +
           xmlAttr("photoY", coordText(c.y)) + " streetName=\"" + xmlName(f, p.streetName) + "\"" +
           xmlAttr("streetNo", p.streetNo) + xmlAttr("streetType", p.streetType) + xmlAttr("version", "1");
}

std::string spotXml(const XmlFaults& f, const PanoramaPhoto& p, int pan) {
    const MapPoint c = toCong(p.at);
    return "<spot" + xmlAttr("angle", coordText(p.angle)) + xmlAttr("id", f.ampIds ? p.id + "&v=2" : p.id) +
           xmlAttr("pan", std::to_string(pan)) + xmlAttr("photoX", coordText(c.x)) +
           xmlAttr("photoY", coordText(c.y)) + " streetName=\"" + xmlName(f, p.streetName) + "\"" +
           xmlAttr("streetNo", p.streetNo) + xmlAttr("streetType", p.streetType) + "/>";
}

// Compass degrees from a to b: 0 north, clockwise.
int bearing(MapPoint a, MapPoint b) {
    const double degrees = std::atan2(b.x - a.x, b.y - a.y) * 180.0 / 3.14159265358979323846;
    return static_cast<int>(std::lround(degrees + 360.0)) % 360;
}

Answer xmlAnswer(std::string body) {
    return {200, kXmlType, std::move(body), {}};
}

} // namespace

Answer panoramaInfoAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    XmlDocument doc{"street", "", "", "", "<spot id=\"nested\"/>", "spot"};
    if (param(params, "searchType") == "2") {
        const MapPoint at = toWcong({numberParam(params, "x", 0), numberParam(params, "y", 0)});
        const double radius = numberParam(params, "rad", 100);
        std::vector<const PanoramaPhoto*> near;
        for (const PanoramaPhoto& p : world.panoramas) {
            if (distance(p.at, at) <= radius) {
                near.push_back(&p);
            }
        }
        std::stable_sort(near.begin(), near.end(), [&](const PanoramaPhoto* a, const PanoramaPhoto* b) {
            return distance(a->at, at) < distance(b->at, at);
        });
        if (!near.empty()) {
            doc.attributes = photoAttributes(f, world, *near.front());
        }
        for (const PanoramaPhoto* p : near) {
            doc.children += spotXml(f, *p, bearing(at, p->at));
        }
    } else if (const PanoramaPhoto* photo = world.panorama(param(params, "id"))) {
        doc.attributes = photoAttributes(f, world, *photo);
        for (const PanoramaLink& link : photo->links) {
            if (const PanoramaPhoto* next = world.panorama(link.id)) {
                doc.children += spotXml(f, *next, link.pan);
            }
        }
    }
    return xmlAnswer(writeDocument(f, doc));
}

Answer panoramaAreaAnswer(const ServiceWorld& world, const ServiceParams& params, const XmlFaults& f) {
    const MapPoint min = toWcong({numberParam(params, "minX", 0), numberParam(params, "minY", 0)});
    const MapPoint max = toWcong({numberParam(params, "maxX", 0), numberParam(params, "maxY", 0)});
    bool available = false;
    for (const PanoramaPhoto& p : world.panoramas) {
        available |= p.at.x >= min.x && p.at.x <= max.x && p.at.y >= min.y && p.at.y <= max.y;
    }
    return xmlAnswer(writeDocument(
        f, {"streetView", "", xmlElement("isAvailable", available ? "true" : "false"), "", "", ""}));
}

Answer panoramaStreetsAnswer(const ServiceWorld& world, const ServiceParams&, const XmlFaults& f) {
    std::string streets;
    for (const PanoramaPhoto& p : world.panoramas) {
        const MapPoint c = toCong(p.at);
        streets += "<street name=\"" + xmlName(f, p.streetName) + "\" x=\"" + coordText(c.x) + "\" y=\"" +
                   coordText(c.y) + "\"/>";
    }
    return xmlAnswer(writeDocument(f, {"streets", xmlAttr("imgUrl", "/p/points.png") + xmlAttr("level", "3"),
                                       streets, "", "<street name=\"nested\"/>", "street"}));
}

} // namespace kivo::standin
