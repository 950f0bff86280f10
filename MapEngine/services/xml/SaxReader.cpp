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

void XmlSaxHandler::charactersUtf8(const char* bytes, int32_t) {
    BasicString* text = BasicString::createFromUtf8(bytes);
    characters(text, text->byteLength());
}

SaxAttributes::~SaxAttributes() {
    clear();
}

void SaxAttributes::clear() {
    for (Pair& pair : _pairs) {
        releaseAndClear(pair.value);
    }
    _pairs.clear();
}

const char* SaxAttributes::nameAt(int32_t index) const {
    return index >= 0 && index < count() ? _pairs[static_cast<size_t>(index)].name : nullptr;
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
        pair.value->retain();
    }
    return pair.value;
}

const char* SaxAttributes::utf8ValueAt(int32_t index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    const Pair& pair = _pairs[static_cast<size_t>(index)];
    return pair.utf8 ? pair.utf8 : pair.value ? pair.value->utf8() : nullptr;
}

void SaxAttributes::add(const char* name, BasicString* value) {
    if (value) {
        value->retain();
    }
    _pairs.push_back({name ? name : "", nullptr, value});
}

void SaxAttributes::addUtf8(const char* name, const char* value) {
    _pairs.push_back({name ? name : "", value ? value : "", nullptr});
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
    return parse(xmlCreateFileParserCtxt(path), bytes);
}

int SaxReader::parseMemory(const uint8_t* bytes, int32_t length) {
    if (!bytes) {
        return 0;
    }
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
        int count = 0;
        size_t bytes = 0;
        for (; pairs[count * 2]; ++count) {
            bytes += pairs[count * 2 + 1] ? std::strlen(pairs[count * 2 + 1]) : 0;
        }
        if (count > kMaxAttributes) {
            abandon(context);
            return;
        }
        if (!produce(context, bytes)) {
            return;
        }
        if (!_attributes || _attributes->retainCount() > 1) {
            releaseAndClear(_attributes); // a handler kept the last list: it stays as it is
            _attributes = new SaxAttributes();
        }
        attributes = _attributes;
        attributes->clear();
        for (int i = 0; pairs[i]; i += 2) {
            attributes->addUtf8(pairs[i], pairs[i + 1]);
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

void SaxReader::finishDocument() {
    flushText();
    if (_handler) {
        if (_abandoned) {
            _handler->documentFailed();
        }
        _handler->endDocument();
    }
}

extern "C" int xmlmyParseDocument(xmlParserCtxtPtr context) {
    if (!context) {
        return -1;
    }
    const int parsed = xmlParseDocument(context);
    const int result = parsed == 0 && context->wellFormed ? 0 : -1;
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
