// The reader's own document parse against the library's: for any document, what the reader hands its
// handler (elements with their attributes, text runs joined and without runs of blanks, the end) must be
// what the library's parse yields with the same callbacks, whenever the library takes the document as well
// formed; and the reader must not refuse such a document. Only where the text holds bytes from 0x80 up may
// the reader take a document the library refuses (the reader does not check UTF-8 character by character).
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/xml/SaxReader.h"

namespace {

// Lines of events, text runs joined as the reader joins them.
struct Events {
    std::vector<std::string> lines;
    std::string text;
    void flush() {
        if (!isBlankText(text.data(), static_cast<int>(text.size()))) {
            lines.push_back("text " + text);
        }
        text.clear();
    }
    void start(const char* name, const std::vector<std::pair<std::string, std::string>>& attributes) {
        flush();
        std::string line = std::string("<") + name;
        for (const auto& [n, v] : attributes) {
            line += " " + n + "=" + v;
        }
        lines.push_back(line);
    }
    void end(const char* name) {
        flush();
        lines.push_back(std::string("/") + name);
    }
};

class Reader : public XmlSaxHandler {
public:
    void startElement(const char*, const char* name, const char*, SaxAttributes* a) override {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int32_t i = 0; a && i < a->count(); ++i) {
            pairs.emplace_back(a->nameAt(i), a->utf8ValueAt(i) ? a->utf8ValueAt(i) : "");
        }
        events.start(name, pairs);
    }
    void charactersUtf8(const char* bytes, int32_t length) override {
        events.text.append(bytes, static_cast<size_t>(length));
    }
    void endElement(const char*, const char* name, const char*) override { events.end(name); }
    void endDocument() override { events.flush(); }
    Events events;
};

Events& libraryEvents(void* context) {
    return *static_cast<Events*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}
void libraryStart(void* context, const xmlChar* name, const xmlChar** pairs) {
    std::vector<std::pair<std::string, std::string>> attributes;
    for (int i = 0; pairs && pairs[i]; i += 2) {
        attributes.emplace_back(reinterpret_cast<const char*>(pairs[i]),
                                pairs[i + 1] ? reinterpret_cast<const char*>(pairs[i + 1]) : "");
    }
    libraryEvents(context).start(reinterpret_cast<const char*>(name), attributes);
}
void libraryEnd(void* context, const xmlChar* name) {
    libraryEvents(context).end(reinterpret_cast<const char*>(name));
}
void libraryText(void* context, const xmlChar* bytes, int length) {
    libraryEvents(context).text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}
void quiet(void*, const char*, ...) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) {
        return 0;
    }
    Reader reader;
    SaxReader* sax = SaxReader::create();
    sax->setHandler(&reader);
    const int ours = sax->parseMemory(data, static_cast<int32_t>(size));
    const bool abandoned = sax->abandoned();
    sax->release();

    Events library;
    xmlParserCtxtPtr context =
        xmlCreateMemoryParserCtxt(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (!context) {
        return 0;
    }
    std::memset(context->sax, 0, sizeof *context->sax);
    context->sax->startElement = libraryStart;
    context->sax->endElement = libraryEnd;
    context->sax->characters = libraryText;
    context->sax->cdataBlock = libraryText;
    context->sax->warning = context->sax->error = context->sax->fatalError = quiet;
    context->replaceEntities = 1;
    context->_private = &library;
    xmlDictSetLimit(context->dict, SaxReader::kMaxNameBytes);
    xmlParseDocument(context);
    const bool theirs = context->wellFormed != 0;
    library.flush();
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
    }
    xmlFreeParserCtxt(context);

    bool high = false;
    for (size_t i = 0; i < size; ++i) {
        high |= data[i] >= 0x80;
    }
    if (theirs && !abandoned) {
        if (ours != 0 || reader.events.lines != library.lines) {
            abort();
        }
    } else if (ours == 0 && !theirs && !high) {
        abort();
    }
    return 0;
}
