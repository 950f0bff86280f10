// Writing the map service's XML answers, and the XML-level fault switches that break them on purpose:
// cut or malformed documents, a missing or second root, known elements out of place, texts split by
// entity references, long Hangul texts, ids with "&", bad image paths and dates.
#pragma once

#include "Faults.h"

#include <string>
#include <string_view>

namespace kivo::standin {

// The switch names (they go in "fault=" like every other switch).
bool isXmlFault(std::string_view name);

struct XmlFaults {
    int cutBytes = -2; // xml-cut[:N]: a complete HTTP answer whose document stops after N bytes (-1: half)
    bool malformed = false;  // xml-malformed: an end tag that does not match, after the first element
    bool noRoot = false;     // xml-no-root: the root element renamed to one no table knows
    bool secondRoot = false; // xml-second-root: a second root element after the first
    bool misplaced = false;  // xml-misplaced: known elements where the schema does not put them
    bool entities = false;   // xml-entities: names carry "&amp;", so the parser splits their text
    bool longHangul = false; // xml-long-hangul: names grow by more than 300 bytes of Hangul
    bool ampIds = false;  // xml-amp-ids: ids carry "&" and "=" (a client must encode them to send them back)
    int imgPath = 0;      // xml-imgpath-noslash (1), xml-imgpath-dot (2): unusable panorama image paths
    bool badDate = false; // xml-bad-date: a panorama date without separators
    bool methodShortest = false; // xml-method-shortest: a car route of either method names itself "최단"

    static XmlFaults from(const FaultSet& faults);
};

// Escapes text for element content and attribute values.
std::string xmlEscape(std::string_view text);
// A name or address as the faults want it, escaped.
std::string xmlName(const XmlFaults& f, const std::string& name);
// An id as the faults want it, escaped.
std::string xmlId(const XmlFaults& f, const std::string& id);
// ` name="value"` with the value escaped.
std::string xmlAttr(std::string_view name, const std::string& value);
// `<name>text</name>` with the text escaped.
std::string xmlElement(std::string_view name, const std::string& text);

struct XmlDocument {
    std::string root;             // element name
    std::string attributes;       // as written after the name (with leading blanks)
    std::string children;         // the content
    std::string misplacedAtRoot;  // what xml-misplaced puts right inside the root
    std::string misplacedInChild; // and right inside the first child element of this name
    std::string childTag;         // (any element when empty)
};

// The whole answer, faults applied.
std::string writeDocument(const XmlFaults& f, const XmlDocument& doc);

} // namespace kivo::standin
