#include "services/xml/SaxReader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "foundation/core/BasicString.h"

namespace {

// The library is set up once for the process: its clean-up is meant for process end and is not safe
// while any other user of the library is alive.
void initialiseLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

SaxReader* readerOf(void* context) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    return parser ? static_cast<SaxReader*>(parser->_private) : nullptr;
}

void onStartDocumentCallback(void* context) {
    SaxReader* reader = readerOf(context);
    if (reader && reader->handler()) {
        reader->handler()->startDocument();
    }
}

void onStartElementCallback(void* context, const xmlChar* name, const xmlChar** pairs) {
    if (SaxReader* reader = readerOf(context)) {
        reader->onStartElement(context, reinterpret_cast<const char*>(name),
                               reinterpret_cast<const char**>(pairs));
    }
}

void onEndElementCallback(void* context, const xmlChar* name) {
    if (SaxReader* reader = readerOf(context)) {
        reader->onEndElement(reinterpret_cast<const char*>(name));
    }
}

void onCharactersCallback(void* context, const xmlChar* bytes, int length) {
    if (SaxReader* reader = readerOf(context)) {
        reader->onCharacters(context, reinterpret_cast<const char*>(bytes), length);
    }
}

// Parser messages go to nobody: a document that is not well formed simply ends the parse.
void onMessageCallback(void*, const char*, ...) {}

// Errors and fatal errors both come here; the library has already recorded which it is.
void onErrorCallback(void* context, const char*, ...) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    SaxReader* reader = readerOf(context);
    if (reader && parser->lastError.level == XML_ERR_FATAL) {
        reader->onFatalError(context, parser->lastError.code == XML_ERR_NO_MEMORY);
    }
}

// Ends a parse from inside a callback: no more events, references or input. The input stays where it is
// (the library may still hold pointers into it); every loop of the parser ends at its next check.
void halt(xmlParserCtxtPtr parser) {
    if (parser) {
        parser->wellFormed = 0;
        parser->disableSAX = 1;
        parser->instate = XML_PARSER_EOF;
    }
}

} // namespace

bool isBlankText(const char* bytes, int length) {
    if (!bytes || length < 1) {
        return true;
    }
    for (int i = 0; i < length && bytes[i] != '\0'; ++i) {
        const char c = bytes[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

void XmlSaxHandler::charactersUtf8(const char* bytes, int32_t length) {
    BasicString* text = BasicString::createFromUtf8(std::string(bytes, static_cast<size_t>(length)).c_str());
    characters(text, text->byteLength());
}

SaxAttributes::~SaxAttributes() {
    clear();
}

void SaxAttributes::releaseValues() {
    for (int32_t i = 0; i < _count; ++i) {
        releaseAndClear(_pairs[static_cast<size_t>(i)].value);
    }
    _values = 0;
}

BasicString* SaxAttributes::valueOf(const char* name) {
    if (!name) {
        return nullptr;
    }
    for (int32_t i = 0; i < count(); ++i) {
        if (std::strcmp(_pairs[static_cast<size_t>(i)].name, name) == 0) {
            return valueAt(i);
        }
    }
    return nullptr;
}

BasicString* SaxAttributes::valueAt(int32_t index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    Pair& pair = _pairs[static_cast<size_t>(index)];
    if (!pair.value && pair.utf8) {
        pair.value = BasicString::createFromUtf8(pair.utf8);
        if (pair.value) {
            pair.value->retain();
            _values += 1;
        }
    }
    return pair.value;
}

const char* SaxAttributes::valueUtf8(const Pair& pair) {
    return pair.value ? pair.value->utf8() : nullptr;
}

size_t SaxAttributes::valueUtf8Length(const Pair& pair) {
    const char* utf8 = valueUtf8(pair);
    return utf8 ? std::strlen(utf8) : 0;
}

void SaxAttributes::add(const char* name, BasicString* value) {
    if (value) {
        value->retain();
        _values += 1;
    }
    append({name ? name : "", nullptr, value});
}

SaxReader* SaxReader::create() {
    return new SaxReader();
}

SaxReader::SaxReader() {
    initialiseLibraryOnce();
}

SaxReader::~SaxReader() {
    releaseAndClear(_attributes);
    if (_context) {
        _context->_private = nullptr;
        xmlFreeParserCtxt(_context);
        _context = nullptr;
    }
}

int SaxReader::parseFile(const char* path) {
    if (!path) {
        return 0;
    }
    struct stat st {};
    const size_t bytes = ::stat(path, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    _wholeInput = false;
    return parse(xmlCreateFileParserCtxt(path), bytes);
}

int SaxReader::parseMemory(const uint8_t* bytes, int32_t length) {
    if (!bytes) {
        return 0;
    }
    _wholeInput = true;
    return parse(xmlCreateMemoryParserCtxt(reinterpret_cast<const char*>(bytes), length),
                 length > 0 ? static_cast<size_t>(length) : 0);
}

int SaxReader::parse(xmlParserCtxtPtr context, size_t documentBytes) {
    if (_context) {
        _context->_private = nullptr;
        xmlFreeParserCtxt(_context);
    }
    _context = context;
    _pendingText.clear();
    _produced = 0;
    _allowance = documentBytes + kMaxExpansionBytes;
    _abandoned = false;
    if (!context) {
        return -1;
    }
    xmlSAXHandler* sax = context->sax;
    std::memset(sax, 0, sizeof *sax);
    sax->startDocument = onStartDocumentCallback;
    sax->startElement = onStartElementCallback;
    sax->endElement = onEndElementCallback;
    sax->characters = onCharactersCallback;
    sax->cdataBlock = onCharactersCallback;
    sax->warning = onMessageCallback;
    sax->error = onErrorCallback;
    sax->fatalError = onErrorCallback;
    sax->initialized = 0; // the SAX1 start and end callbacks, with qualified names and a name/value array
    sax->_private = this;
    context->_private = this;
    context->linenumbers = 1;
    context->validate = 0;
    // Attribute values come decoded ("&amp;" as "&", not kept as "&#38;"). The library keeps the internal
    // subset's entity declarations even without a declaration callback and expands their references in
    // text and attribute values, which the bounds above limit; external entities and an external subset
    // are never loaded (no option asks for them).
    context->replaceEntities = 1;
    // A name past this fails in the library as if memory had run out, which ends the parse as failed.
    if (context->dict) {
        xmlDictSetLimit(context->dict, kMaxNameBytes);
    }
    // The reader may be gone when this returns (a handler may release it in endDocument).
    return xmlmyParseDocument(context);
}

void SaxReader::flushText() {
    if (_pendingText.empty()) {
        return;
    }
    if (_handler && !isBlankText(_pendingText.data(), static_cast<int>(_pendingText.size()))) {
        _handler->charactersUtf8(_pendingText.c_str(), static_cast<int32_t>(_pendingText.size()));
    }
    _pendingText.clear();
}

bool SaxReader::produce(void* context, size_t bytes) {
    _produced += bytes;
    if (_produced > _allowance) {
        abandon(context);
    }
    return !_abandoned;
}

void SaxReader::abandon(void* context) {
    _abandoned = true;
    _pendingText.clear();
    std::string().swap(_pendingText);
    halt(_context);
    halt(static_cast<xmlParserCtxtPtr>(context)); // the text of an entity has a context of its own
}

void SaxReader::onFatalError(void* context, bool outOfMemory) {
    // A name past the dictionary's limit fails as memory that ran out: nothing of such an answer is kept.
    if (outOfMemory) {
        abandon(context);
    }
    halt(_context);
    halt(static_cast<xmlParserCtxtPtr>(context));
}

void SaxReader::onStartElement(void* context, const char* name, const char** pairs) {
    flushText();
    if (!_handler || _abandoned) {
        return;
    }
    SaxAttributes* attributes = nullptr;
    if (pairs) {
        if (!_attributes || _attributes->retainCount() > 1) {
            releaseAndClear(_attributes); // a handler kept the last list: it stays as it is
            _attributes = new SaxAttributes();
        }
        attributes = _attributes;
        attributes->clear();
        size_t bytes = 0;
        for (int i = 0; pairs[i]; i += 2) {
            if (attributes->count() == kMaxAttributes) {
                attributes->clear();
                abandon(context);
                return;
            }
            const size_t length = pairs[i + 1] ? std::strlen(pairs[i + 1]) : 0;
            bytes += length;
            attributes->addUtf8(pairs[i], pairs[i + 1], length);
        }
        if (!produce(context, bytes)) {
            attributes->clear();
            return;
        }
    }
    _handler->startElement(nullptr, name, nullptr, attributes);
}

void SaxReader::onEndElement(const char* name) {
    flushText();
    if (_handler) {
        _handler->endElement(nullptr, name, nullptr);
    }
}

void SaxReader::onCharacters(void* context, const char* bytes, int length) {
    if (!bytes || length <= 0 || _abandoned) {
        return;
    }
    if (_pendingText.size() + static_cast<size_t>(length) > kMaxTextBytes) {
        abandon(context);
        return;
    }
    if (produce(context, static_cast<size_t>(length))) {
        _pendingText.append(bytes, static_cast<size_t>(length));
    }
}

void SaxReader::onTextRun(void* context, const char* bytes, int length) {
    if (context != _context || !_pendingText.empty()) {
        onCharacters(context, bytes, length);
        return;
    }
    if (!bytes || length <= 0 || _abandoned) {
        return;
    }
    if (static_cast<size_t>(length) > kMaxTextBytes) {
        abandon(context);
        return;
    }
    if (produce(context, static_cast<size_t>(length)) && _handler && !isBlankText(bytes, length)) {
        _handler->charactersUtf8(bytes, length);
    }
}

void SaxReader::finishDocument() {
    flushText();
    if (_handler) {
        if (_abandoned) {
            _handler->documentFailed();
        }
        _handler->endDocument();
    }
}

// ---- the document parse ------------------------------------------------------------------------------
//
// The library's document parse, step by step, with the element and content parses as private copies that
// call each other, and a character-data step whose fast scan takes every byte from 0x80 up as plain text:
// a run of UTF-8 text reaches the characters callback in one piece and is not decoded character by
// character (the handler decodes it once). Markup, references, comments and the document type are the
// library's own parses.

namespace {

constexpr int kInputChunk = INPUT_CHUNK;

// One document parse: the context, and whether its input is all there (memory) or comes in chunks (a
// file), which only then is read on.
struct Parse {
    xmlParserCtxtPtr ctxt;
    bool whole;
};

// An error of this parse (the library's own errors come through the error callback): the document is
// not well formed and the parse goes no further.
void failParse(xmlParserCtxtPtr ctxt, xmlParserErrors code) {
    ctxt->errNo = code;
    halt(ctxt);
}

bool running(xmlParserCtxtPtr ctxt) {
    return ctxt->instate != XML_PARSER_EOF;
}

const xmlChar* at(xmlParserCtxtPtr ctxt) {
    return ctxt->input->cur;
}

// Makes sure a few bytes are there to look at.
void grow(const Parse& p) {
    if (!p.whole && p.ctxt->input->end - p.ctxt->input->cur < kInputChunk) {
        xmlParserInputGrow(p.ctxt->input, kInputChunk);
    }
}

bool startsWith(xmlParserCtxtPtr ctxt, const char* text) {
    const size_t n = std::strlen(text);
    return static_cast<size_t>(ctxt->input->end - ctxt->input->cur) >= n &&
           std::memcmp(at(ctxt), text, n) == 0;
}

void characters(xmlParserCtxtPtr ctxt, const xmlChar* bytes, int length) {
    if (length > 0 && ctxt->sax && ctxt->sax->characters && !ctxt->disableSAX) {
        ctxt->sax->characters(ctxt->userData, bytes, length);
    }
}

// Plain character data: what the library's fast scan takes, and every byte from 0x80 up.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int c = 0; c < 256; ++c) {
            plain[c] = c == 0x09 || (c >= 0x20 && c != '<' && c != '&' && c != ']');
        }
    }
};
constexpr PlainBytes kPlain;

void parseCharData(const Parse& p) {
    xmlParserCtxtPtr ctxt = p.ctxt;
    for (;;) {
        grow(p);
        const xmlChar* in = at(ctxt);
        const xmlChar* const start = in;
        const xmlChar* lineStart = nullptr; // after the last line feed of the run
        int line = ctxt->input->line;
        for (;;) {
            while (kPlain.plain[*in]) {
                ++in;
            }
            if (*in == 0x0A) {
                ++line;
                lineStart = ++in;
            } else if (*in == ']' && !(in[1] == ']' && in[2] == '>')) {
                ++in;
            } else {
                break;
            }
        }
        // Columns count bytes here (they only serve messages).
        const int col = lineStart ? 1 + static_cast<int>(in - lineStart)
                                  : ctxt->input->col + static_cast<int>(in - start);
        if (*in == ']') { // "]]>" outside a CDATA section
            ctxt->input->cur = in + 1;
            failParse(ctxt, XML_ERR_MISPLACED_CDATA_END);
            return;
        }
        ctxt->input->cur = in;
        ctxt->input->line = line;
        ctxt->input->col = col;
        // A run that ends at an element's tag is whole: the reader takes it in place, without a copy.
        SaxReader* reader = static_cast<SaxReader*>(ctxt->_private);
        if (reader && in[0] == '<' && in[1] != '!' && in[1] != '?' && in[1] != 0 && !ctxt->disableSAX) {
            reader->onTextRun(ctxt, reinterpret_cast<const char*>(start), static_cast<int>(in - start));
        } else {
            characters(ctxt, start, static_cast<int>(in - start));
        }
        if (!running(ctxt)) {
            return;
        }
        const xmlChar c = *in;
        if (c == '<' || c == '&') {
            return;
        }
        if (c == 0x0D && in[1] == 0x0A) {
            ctxt->input->cur = in + 1; // a line end is one line feed
            continue;
        }
        if (c == 0 && in >= ctxt->input->end) {
            if (!p.whole && xmlParserInputGrow(ctxt->input, kInputChunk) > 0) {
                continue;
            }
            return;
        }
        // A lone carriage return, a control character: the library's own step (which also reports what
        // is not allowed).
        xmlParseCharData(ctxt, 0);
        return;
    }
}

void parseElement(const Parse& p);

void parseContent(const Parse& p) {
    xmlParserCtxtPtr ctxt = p.ctxt;
    grow(p);
    while (*at(ctxt) != 0 && running(ctxt)) {
        const xmlChar* test = at(ctxt);
        const unsigned long consumed = ctxt->input->consumed;
        const xmlChar* cur = test;
        if (cur[0] == '<') {
            if (cur[1] == '/') {
                break; // the end tag of the element whose content this is
            }
            if (cur[1] == '?') {
                xmlParsePI(ctxt);
            } else if (cur[1] == '!' && startsWith(ctxt, "<![CDATA[")) {
                xmlParseCDSect(ctxt);
            } else if (cur[1] == '!' && startsWith(ctxt, "<!--")) {
                xmlParseComment(ctxt);
                if (running(ctxt)) {
                    ctxt->instate = XML_PARSER_CONTENT;
                }
            } else {
                parseElement(p);
            }
        } else if (cur[0] == '&') {
            xmlParseReference(ctxt);
        } else {
            parseCharData(p);
        }
        if (!running(ctxt)) {
            break;
        }
        grow(p);
        if (consumed == ctxt->input->consumed && test == at(ctxt)) {
            failParse(ctxt, XML_ERR_INTERNAL_ERROR); // no progress: an error in element content
            break;
        }
    }
}

void parseElement(const Parse& p) {
    xmlParserCtxtPtr ctxt = p.ctxt;
    if (static_cast<unsigned int>(ctxt->nameNr) > xmlParserMaxDepth && !(ctxt->options & XML_PARSE_HUGE)) {
        failParse(ctxt, XML_ERR_INTERNAL_ERROR); // excessive depth
        return;
    }
    const xmlChar* name = xmlParseStartTag(ctxt);
    if (!running(ctxt) || !name) {
        return;
    }
    namePush(ctxt, name);
    const xmlChar* cur = at(ctxt);
    if (cur[0] == '/' && cur[1] == '>') {
        ctxt->input->cur += 2;
        ctxt->input->col += 2;
        if (ctxt->sax && ctxt->sax->endElement && !ctxt->disableSAX) {
            ctxt->sax->endElement(ctxt->userData, name);
        }
        namePop(ctxt);
        return;
    }
    if (cur[0] != '>') {
        failParse(ctxt, XML_ERR_GT_REQUIRED); // no end of the start tag
        namePop(ctxt);
        return;
    }
    ctxt->input->cur += 1;
    ctxt->input->col += 1;
    parseContent(p);
    if (!running(ctxt)) {
        return;
    }
    if (*at(ctxt) == 0) {
        failParse(ctxt, XML_ERR_TAG_NOT_FINISHED); // the data ended inside the element
        return;
    }
    xmlParseEndTag(ctxt); // checks the name, reports the end, pops it
}

// The internal subset: markup declarations and parameter-entity references up to "]", then ">".
void parseInternalSubset(const Parse& p) {
    xmlParserCtxtPtr ctxt = p.ctxt;
    if (*at(ctxt) == '[') {
        const int baseInputNr = ctxt->inputNr;
        ctxt->instate = XML_PARSER_DTD;
        xmlNextChar(ctxt);
        while ((*at(ctxt) != ']' || ctxt->inputNr > baseInputNr) && running(ctxt)) {
            const xmlChar* check = at(ctxt);
            const unsigned long consumed = ctxt->input->consumed;
            xmlSkipBlankChars(ctxt);
            xmlParseMarkupDecl(ctxt);
            xmlParsePEReference(ctxt);
            if (running(ctxt) && at(ctxt) == check && consumed == ctxt->input->consumed) {
                failParse(ctxt, XML_ERR_INTERNAL_ERROR); // an error in a markup declaration
                return;
            }
        }
        if (!running(ctxt)) {
            return;
        }
        if (*at(ctxt) == ']') {
            xmlNextChar(ctxt);
            xmlSkipBlankChars(ctxt);
        }
    }
    if (*at(ctxt) != '>') {
        failParse(ctxt, XML_ERR_DOCTYPE_NOT_FINISHED);
        return;
    }
    xmlNextChar(ctxt);
}

void parseDocument(const Parse& p) {
    xmlParserCtxtPtr ctxt = p.ctxt;
    if (!ctxt->input) {
        ctxt->wellFormed = 0;
        return;
    }
    grow(p);
    ctxt->sax2 = 0; // the SAX1 callbacks: qualified names and a name/value array
    ctxt->str_xml = xmlDictLookup(ctxt->dict, BAD_CAST "xml", 3);
    ctxt->str_xmlns = xmlDictLookup(ctxt->dict, BAD_CAST "xmlns", 5);
    ctxt->str_xml_ns = xmlDictLookup(ctxt->dict, XML_XML_NAMESPACE, 36);
    if (!ctxt->encoding && ctxt->input->end - ctxt->input->cur >= 4) {
        const xmlCharEncoding encoding = xmlDetectCharEncoding(ctxt->input->cur, 4);
        if (encoding != XML_CHAR_ENCODING_NONE) {
            xmlSwitchEncoding(ctxt, encoding);
        }
    }
    if (*at(ctxt) == 0) {
        failParse(ctxt, XML_ERR_DOCUMENT_EMPTY);
        return;
    }
    grow(p);
    if (startsWith(ctxt, "<?xml") && IS_BLANK_CH(at(ctxt)[5])) {
        xmlParseXMLDecl(ctxt);
        if (ctxt->errNo == XML_ERR_UNSUPPORTED_ENCODING || !running(ctxt)) {
            ctxt->wellFormed = 0;
            return;
        }
        ctxt->standalone = ctxt->input->standalone;
        xmlSkipBlankChars(ctxt);
    } else {
        ctxt->version = xmlCharStrdup(XML_DEFAULT_VERSION);
    }
    if (ctxt->sax && ctxt->sax->startDocument && !ctxt->disableSAX) {
        ctxt->sax->startDocument(ctxt->userData);
    }
    if (!running(ctxt)) {
        return;
    }
    grow(p);
    xmlParseMisc(ctxt);
    grow(p);
    if (running(ctxt) && startsWith(ctxt, "<!DOCTYPE")) {
        ctxt->inSubset = 1;
        xmlParseDocTypeDecl(ctxt);
        if (running(ctxt) && *at(ctxt) == '[') {
            parseInternalSubset(p); // without one, the declaration's parse took its ">"
        }
        if (!running(ctxt)) {
            return;
        }
        ctxt->inSubset = 0;
        ctxt->instate = XML_PARSER_PROLOG;
        xmlParseMisc(ctxt);
    }
    if (!running(ctxt)) {
        return;
    }
    grow(p);
    if (*at(ctxt) != '<') {
        failParse(ctxt, XML_ERR_DOCUMENT_EMPTY); // no root element
        return;
    }
    ctxt->instate = XML_PARSER_CONTENT;
    parseElement(p);
    if (!running(ctxt)) {
        return;
    }
    ctxt->instate = XML_PARSER_EPILOG;
    xmlParseMisc(ctxt);
    if (running(ctxt) && *at(ctxt) != 0) {
        failParse(ctxt, XML_ERR_DOCUMENT_END); // content after the root element
        return;
    }
    ctxt->instate = XML_PARSER_EOF;
}

} // namespace

extern "C" int xmlmyParseDocument(xmlParserCtxtPtr context) {
    if (!context) {
        return -1;
    }
    const SaxReader* reader = static_cast<SaxReader*>(context->_private);
    parseDocument(Parse{context, reader && reader->wholeInput()});
    const int result = context->wellFormed ? 0 : -1;
    if (result != 0) {
        context->valid = 0;
    }
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    // The very last step; nothing touches the context after it.
    if (SaxReader* reader = static_cast<SaxReader*>(context->_private)) {
        reader->finishDocument();
    }
    return result;
}
