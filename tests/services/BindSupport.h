// Binds an answer document the way the executor does (reader, binder, the table of the type), and records
// the reader's events for the tests that look at them.
#pragma once

#include <string>
#include <vector>

#include "foundation/core/BasicString.h"
#include "platform/text.h"
#include "services/model/AnswerSchemas.h"
#include "services/xml/SaxReader.h"
#include "services/xml/XmlBinder.h"

namespace bindtest {

class BindingHandler : public XmlSaxHandler {
public:
    explicit BindingHandler(int type) { registerSchema(&binder, type); }
    void startDocument() override { binder.onStartDocument(); }
    void startElement(const char* uri, const char* name, const char* qName, SaxAttributes* a) override {
        binder.onStartElement(uri, name, qName, a);
    }
    void characters(BasicString* text, int32_t) override { binder.onCharacters(text); }
    void charactersUtf8(const char* bytes, int32_t length) override {
        binder.onText(bytes, static_cast<size_t>(length));
    }
    void endElement(const char* uri, const char* name, const char*) override {
        binder.onEndElement(uri, name);
    }
    void documentFailed() override { binder.fail(); }
    void endDocument() override { ended += 1; }

    XmlBinder binder;
    int ended = 0;
};

// The root (one reference for the caller, or null); ended tells how often the end of the document came.
template <class T> T* bind(int type, const std::string& xml, int* ended = nullptr, int* result = nullptr) {
    BindingHandler handler(type);
    SaxReader* reader = SaxReader::create();
    reader->setHandler(&handler);
    const int r =
        reader->parseMemory(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<int32_t>(xml.size()));
    reader->release();
    if (ended) {
        *ended = handler.ended;
    }
    if (result) {
        *result = r;
    }
    BaseObject* root = handler.binder.takeRoot();
    T* typed = dynamic_cast<T*>(root);
    if (!typed && root) {
        root->release();
    }
    return typed;
}

inline std::string text(BasicString* s) {
    return s && s->c_str() ? platform::toUtf8(s->c_str()) : "<null>";
}

} // namespace bindtest
