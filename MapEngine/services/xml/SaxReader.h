// The SAX reader of the map service's answers: libxml2's parser over a memory buffer (or a file) with
// callbacks of its own that forward the events to a content handler and an error handler.
//
// Character data reaches the handler one text run at a time: the pieces the library delivers between two
// tags (entity references split a run) are joined first, and runs of blanks only are dropped. The end of
// the document is the very last thing a parse does, after the library is done with its context, so a
// handler may destroy the reader from inside endDocument.
//
// An answer comes from outside: what it may make the reader produce is bounded (the text of one element,
// what its entities expand to, the attributes of one element, the names it uses). Past a bound the parse
// stops and the handler hears documentFailed before the end of the document: the answer is a failed one.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/BaseObject.h"

class BasicString;
class SaxReader;
typedef struct _xmlParserCtxt* xmlParserCtxtPtr;

// The attributes of one start tag. Names (and the parser's UTF-8 values) are valid during the start-tag
// event only; a value's BasicString is made when first asked for and then held by the list.
class SaxAttributes : public BaseObject {
    KIVO_RUNTIME_INFO(SaxAttributes)

public:
    SaxAttributes() { _pairs.resize(16); } // more than any element of an answer carries

    int32_t count() const { return _count; }
    const char* nameAt(int32_t index) const {
        return has(index) ? _pairs[static_cast<size_t>(index)].name : nullptr;
    }
    // The value of the first pair whose name is equal byte for byte, or null.
    BasicString* valueOf(const char* name);
    BasicString* valueAt(int32_t index);
    // The value as the parser gave it (zero-terminated UTF-8), or null.
    const char* utf8ValueAt(int32_t index) const {
        if (!has(index)) {
            return nullptr;
        }
        const Pair& pair = _pairs[static_cast<size_t>(index)];
        return pair.utf8 ? pair.utf8 : valueUtf8(pair);
    }
    // Retains the value; the name must live as long as the list.
    void add(const char* name, BasicString* value);
    // Its length in bytes.
    size_t utf8LengthAt(int32_t index) const {
        if (!has(index)) {
            return 0;
        }
        const Pair& pair = _pairs[static_cast<size_t>(index)];
        return pair.utf8 ? pair.length : valueUtf8Length(pair);
    }
    // A pair whose value (length bytes) stays in the parser's bytes until asked for.
    void addUtf8(const char* name, const char* value, size_t length) {
        append({name ? name : "", value ? value : "", nullptr, value ? length : 0});
    }
    // Empties the list (the reader reuses one list for every start tag).
    void clear() {
        if (_values > 0) {
            releaseValues();
        }
        _count = 0;
    }

protected:
    ~SaxAttributes() override;

private:
    struct Pair {
        const char* name = nullptr; // the parser's, or the caller's of add
        const char* utf8 = nullptr;
        BasicString* value = nullptr;
        size_t length = 0; // of utf8
    };
    bool has(int32_t index) const { return index >= 0 && index < count(); }
    // The UTF-8 form of a value given as a string.
    static const char* valueUtf8(const Pair& pair);
    static size_t valueUtf8Length(const Pair& pair);
    void releaseValues();
    // The list is only ever grown: a start tag writes its pairs into room that is there already.
    void append(const Pair& pair) {
        if (static_cast<size_t>(_count) == _pairs.size()) {
            _pairs.resize(_pairs.size() * 2);
        }
        _pairs[static_cast<size_t>(_count++)] = pair;
    }

    std::vector<Pair> _pairs; // the first _count are the list
    int32_t _count = 0;
    int32_t _values = 0; // pairs that hold a BasicString
};

// Content handler. The reader passes null for the namespace URI and the qualified name.
class XmlSaxHandler {
public:
    virtual ~XmlSaxHandler() = default;
    virtual void startDocument() {}
    virtual void startElement(const char* uri, const char* name, const char* qName,
                              SaxAttributes* attributes) {}
    virtual void characters(BasicString* text, int32_t byteLength) {}
    // A text run as the parser's bytes (length bytes of UTF-8, valid during the call, followed by a NUL or
    // by the "<" of the tag after the run). By default it becomes a BasicString for characters; a handler
    // that reads the bytes itself overrides it.
    virtual void charactersUtf8(const char* bytes, int32_t length);
    virtual void endElement(const char* uri, const char* name, const char* qName) {}
    // The answer broke one of the reader's bounds; the end of the document follows.
    virtual void documentFailed() {}
    virtual void endDocument() {}
};

class XmlSaxErrorHandler {
public:
    virtual ~XmlSaxErrorHandler() = default;
    virtual void warning(const char* message, SaxReader* reader) {}
    virtual void error(const char* message, SaxReader* reader) {}
    virtual void fatalError(const char* message, SaxReader* reader) {}
};

class SaxReader : public BaseObject {
    KIVO_RUNTIME_INFO(SaxReader)

public:
    // One reference for the caller.
    static SaxReader* create();

    XmlSaxHandler* handler() const { return _handler; }
    XmlSaxErrorHandler* errorHandler() const { return _errorHandler; }
    void setHandler(XmlSaxHandler* handler) { _handler = handler; }                // not retained
    void setErrorHandler(XmlSaxErrorHandler* handler) { _errorHandler = handler; } // not retained

    // 0 for a well-formed document, -1 otherwise; 0 at once (no events) for a null path or buffer.
    int parseFile(const char* path);
    int parseMemory(const uint8_t* bytes, int32_t length);

    // The bounds of one answer. No answer needs more than a few dozen attributes on an element or a few
    // kilobytes of text in one; entities may add to the document's own bytes only this much.
    static constexpr size_t kMaxTextBytes = 256 * 1024; // the text of one element
    static constexpr size_t kMaxExpansionBytes =
        1024 * 1024;                               // text and attribute values past the document's size
    static constexpr int32_t kMaxAttributes = 256; // on one element
    // The distinct names of one answer, as the library's dictionary counts them: the library compares every
    // attribute of an element with each before it, so this keeps a tag of a myriad names from taking seconds.
    static constexpr size_t kMaxNameBytes = 16 * 1024;
    // The last parse stopped at a bound.
    bool abandoned() const { return _abandoned; }
    // The input of the parse is all in memory (a buffer), not read on in chunks (a file).
    bool wholeInput() const { return _wholeInput; }

    // The parser's callbacks (called through the context's private word); context is the one the library
    // called with (its own for the text of an entity).
    void onStartElement(void* context, const char* name, const char** pairs);
    void onEndElement(const char* name);
    void onCharacters(void* context, const char* bytes, int length);
    // A whole text run that ends at a tag, in the document's own bytes: handed on as it is unless earlier
    // pieces of the run are waiting.
    void onTextRun(void* context, const char* bytes, int length);
    // A fatal error of the library: the parse goes no further (and fails when memory, or the names'
    // room, ran out).
    void onFatalError(void* context, bool outOfMemory);
    // The last step of a parse: the pending text, then the handler's endDocument.
    void finishDocument();

protected:
    SaxReader();
    ~SaxReader() override;

private:
    int parse(xmlParserCtxtPtr context, size_t documentBytes);
    void flushText();
    // Adds to what the answer has produced; false (and the parse abandoned) past a bound.
    bool produce(void* context, size_t bytes);
    void abandon(void* context);

    xmlParserCtxtPtr _context = nullptr;
    XmlSaxHandler* _handler = nullptr;
    XmlSaxErrorHandler* _errorHandler = nullptr;
    std::string _pendingText;
    SaxAttributes* _attributes = nullptr; // reused while no handler keeps it
    size_t _produced = 0;                 // text and attribute bytes handed on (or pending) in this parse
    size_t _allowance = 0;                // the most _produced may reach
    bool _abandoned = false;
    bool _wholeInput = false;
};

// Blank: length below 1, or only blanks, tabs, line feeds and carriage returns up to the length or a NUL.
bool isBlankText(const char* bytes, int length);

// The document parse of the reader: the library's parse, then (as its very last step, after which the
// context is not touched again) the end of the document. 0 when well formed, else -1.
extern "C" int xmlmyParseDocument(xmlParserCtxtPtr context);
