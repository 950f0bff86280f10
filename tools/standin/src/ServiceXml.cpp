/*
 * Turns the XML fault switches into flags and writes answer documents that carry the chosen
 * damage. XmlFaults::from reads the switches first; xmlName and xmlId then apply the text faults
 * while the content is being built, and writeDocument applies the structural ones to the finished
 * string. Its steps run in a fixed order, with the cut last, because each step works on the text
 * the one before it left. The image path, date and method flags are only set here; writeDocument
 * does not look at them.
 */
#include "ServiceXml.h"

#include <charconv>

namespace kivo::standin {
namespace {

constexpr std::string_view kXmlFaults[] = {"xml-cut",         "xml-malformed", "xml-no-root",
                                           "xml-second-root", "xml-misplaced", "xml-entities",
                                           "xml-long-hangul", "xml-amp-ids",   "xml-imgpath-noslash",
                                           "xml-imgpath-dot", "xml-bad-date",  "xml-method-shortest"};

// 40 syllables, 120 bytes; three of them make a text longer than 300 bytes.
constexpr const char* kHangulRun =
    "가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허고노도로모보소오조초";

} // namespace

// Compares whole names, so "xml-cut:100" is not found; the argument has to be taken off before
// asking.
bool isXmlFault(std::string_view name) {
    for (std::string_view known : kXmlFaults) {
        if (known == name) {
            return true;
        }
    }
    return false;
}

XmlFaults XmlFaults::from(const FaultSet& faults) {
    // Switches add up: each flag stays set once an item has named it. Only the image path is a
    // single choice, where the last item wins.
    XmlFaults f;
    for (const std::string& item : faults.xml) {
        const auto colon = item.find(':');
        const std::string name = item.substr(0, colon);
        if (name == "xml-cut") {
            // Half the document is the default and stays in force when the argument is unusable:
            // "xml-cut:200" gives 200, while "xml-cut:2x" and "xml-cut:-5" both keep -1.
            f.cutBytes = -1;
            if (colon != std::string::npos) {
                int n = 0;
                const std::string arg = item.substr(colon + 1);
                auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
                if (ec == std::errc() && end == arg.data() + arg.size() && n >= 0) {
                    f.cutBytes = n;
                }
            }
        }
        f.malformed |= name == "xml-malformed";
        f.noRoot |= name == "xml-no-root";
        f.secondRoot |= name == "xml-second-root";
        f.misplaced |= name == "xml-misplaced";
        f.entities |= name == "xml-entities";
        f.longHangul |= name == "xml-long-hangul";
        f.ampIds |= name == "xml-amp-ids";
        f.badDate |= name == "xml-bad-date";
        f.methodShortest |= name == "xml-method-shortest";
        if (name == "xml-imgpath-noslash") {
            f.imgPath = 1;
        } else if (name == "xml-imgpath-dot") {
            f.imgPath = 2;
        }
    }
    return f;
}

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the "&" of an entity just written is not escaped again. The
    // apostrophe can stay because xmlAttr quotes with double quotes.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string xmlName(const XmlFaults& f, const std::string& name) {
    std::string text = name;
    // The additions go in raw and are escaped with the rest at the end, so the document stays
    // well-formed.
    if (f.entities) {
        text += " & 분점";
    }
    if (f.longHangul) {
        for (int i = 0; i < 3; ++i) {
            text += kHangulRun;
        }
    }
    return xmlEscape(text);
}

std::string xmlId(const XmlFaults& f, const std::string& id) {
    // Id "12" becomes "12&v=2" and stands in the document as "12&amp;v=2"; a parser hands back the
    // plain "&".
    return xmlEscape(f.ampIds ? id + "&v=2" : id);
}

std::string xmlAttr(std::string_view name, const std::string& value) {
    return " " + std::string(name) + "=\"" + xmlEscape(value) + "\"";
}

std::string xmlElement(std::string_view name, const std::string& text) {
    return "<" + std::string(name) + ">" + xmlEscape(text) + "</" + std::string(name) + ">";
}

std::string writeDocument(const XmlFaults& f, const XmlDocument& doc) {
    const std::string root = f.noRoot ? "answer" : doc.root;
    std::string children = doc.children;
    if (f.misplaced) {
        // Inside the first child element, after its start tag (or at once when it is empty).
        auto open = children.find('<');
        if (!doc.childTag.empty()) {
            // Searching for "<stop" also hits "<stops>", so the character after the name must end
            // it. Without a match, the first element found above is used.
            for (auto at = children.find("<" + doc.childTag); at != std::string::npos;
                 at = children.find("<" + doc.childTag, at + 1)) {
                const char after = at + 1 + doc.childTag.size() < children.size()
                                       ? children[at + 1 + doc.childTag.size()]
                                       : '\0';
                if (after == ' ' || after == '>' || after == '/') {
                    open = at;
                    break;
                }
            }
        }
        // The next ">" ends the start tag only because attribute values have theirs escaped.
        const auto end = open == std::string::npos ? std::string::npos : children.find('>', open);
        if (end != std::string::npos) {
            const bool empty = children[end - 1] == '/';
            if (empty) {
                const auto nameEnd = children.find_first_of(" />", open + 1);
                const std::string name = children.substr(open + 1, nameEnd - open - 1);
                // An empty element has no inside, so its "/>" is opened up: "<a/>" becomes "<a>",
                // the misplaced content and "</a>".
                children.replace(end - 1, 2, ">" + doc.misplacedInChild + "</" + name + ">");
            } else {
                children.insert(end + 1, doc.misplacedInChild);
            }
        }
        // Done after the child insertion, since text put at the front would shift the positions
        // found above.
        children.insert(0, doc.misplacedAtRoot);
    }
    if (f.malformed) {
        const auto firstEnd = children.find('>');
        children.insert(firstEnd == std::string::npos ? 0 : firstEnd + 1, "<broken></mismatch>");
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + doc.attributes + ">" +
                      children + "</" + root + ">\n";
    if (f.secondRoot) {
        out += "<" + root + doc.attributes + "/>\n";
    }
    if (f.cutBytes != -2) {
        // Counts bytes of the whole output, declaration included, and may split a UTF-8 character.
        // A length past the end leaves the document complete.
        const std::size_t keep = f.cutBytes == -1 ? out.size() / 2 : static_cast<std::size_t>(f.cutBytes);
        if (keep < out.size()) {
            out.resize(keep);
        }
    }
    return out;
}

} // namespace kivo::standin
