// libxml2's push parser with our own SAX2 handler: element and attribute names by their local names,
// text handed on as it comes (the binder joins the pieces), errors to the reader's error handler.
#include "updater/description/SaxParse.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <utility>
#include <vector>

#include "platform/text.h"
#include "updater/description/UpdateInfoReader.h"

namespace {

struct SaxContext {
    UpdateInfoReader* reader;
    xmlParserCtxtPtr parser = nullptr;
    bool refused = false;
};

std::wstring wide(const xmlChar* text, int length = -1) {
    if (!text) {
        return std::wstring();
    }
    const char* p = reinterpret_cast<const char*>(text);
    return platform::fromUtf8(length < 0 ? std::string(p) : std::string(p, size_t(length)));
}

SaxContext& contextOf(void* ctx) {
    return *static_cast<SaxContext*>(ctx);
}

void onStartDocument(void* ctx) {
    contextOf(ctx).reader->startDocument();
}

void onEndDocument(void* ctx) {
    contextOf(ctx).reader->endDocument();
}

void onStartElement(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes) {
    std::vector<std::pair<std::wstring, std::wstring>> list;
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar** a = attributes + 5 * i; // local name, prefix, URI, value, end of value
        list.emplace_back(wide(a[0]), wide(a[3], int(a[4] - a[3])));
    }
    contextOf(ctx).reader->startElement(wide(localName), list);
}

void onEndElement(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*) {
    contextOf(ctx).reader->endElement(wide(localName));
}

void onCharacters(void* ctx, const xmlChar* text, int length) {
    contextOf(ctx).reader->characters(wide(text, length));
}

// A document type (and with it any entity declaration) ends the parse.
void onInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    SaxContext& c = contextOf(ctx);
    c.refused = true;
    xmlStopParser(c.parser);
}

void onError(void* ctx, xmlErrorPtr error) {
    if (!error) {
        return;
    }
    std::wstring message = wide(reinterpret_cast<const xmlChar*>(error->message));
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    UpdateInfoReader& reader = *contextOf(ctx).reader;
    if (error->level == XML_ERR_WARNING) {
        reader.ignorableWarning(message);
    } else if (error->level == XML_ERR_ERROR) {
        reader.error(message);
    } else {
        reader.fatalError(message);
    }
}

} // namespace

HRESULT parseWithSax(UpdateInfoReader& reader, const std::string& utf8) {
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startDocument = onStartDocument;
    sax.endDocument = onEndDocument;
    sax.startElementNs = onStartElement;
    sax.endElementNs = onEndElement;
    sax.characters = onCharacters;
    sax.cdataBlock = onCharacters;
    sax.internalSubset = onInternalSubset;
    sax.serror = onError;

    SaxContext context{&reader};
    xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&sax, &context, nullptr, 0, nullptr);
    if (!parser) {
        return E_OUTOFMEMORY;
    }
    context.parser = parser;
    // The text is UTF-8 whatever its declaration says; nothing is fetched or expanded.
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    int status = xmlParseChunk(parser, utf8.data(), int(utf8.size()), 1);
    const bool ok = status == 0 && parser->wellFormed && !context.refused;
    xmlFreeParserCtxt(parser);
    return ok ? S_OK : E_FAIL;
}
