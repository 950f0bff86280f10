#include "services/xml/XmlBinder.h"

#include <cstring>

#include "foundation/core/BasicString.h"
#include "services/xml/SaxReader.h"

void assignXmlField(int32_t& field, BasicString* value) {
    field = value ? value->toInt() : 0;
}

void assignXmlField(float& field, BasicString* value) {
    field = value ? value->toFloat() : 0.0f;
}

void assignXmlField(uint8_t& field, BasicString* value) {
    field = value && value->toBool() ? 1 : 0;
}

XmlBinder::~XmlBinder() {
    releaseAndClear(_root);
    for (BaseObject* object : _retired) {
        object->release();
    }
}

void XmlBinder::addTable(const ElementDescriptor* rows, int32_t count) {
    for (int32_t i = 0; rows && i < count; ++i) {
        if (rows[i].name) {
            _index.emplace(rows[i].name, &rows[i]);
        }
    }
}

const ElementDescriptor* XmlBinder::findDescriptor(const char* name) const {
    if (!name) {
        return nullptr;
    }
    auto found = _index.find(name);
    return found != _index.end() ? found->second : nullptr;
}

void XmlBinder::retire(BaseObject* object) {
    if (object) {
        _retired.push_back(object);
    }
}

void XmlBinder::onStartDocument() {
    retire(_root);
    _root = nullptr;
    _current = nullptr;
    _depth = 0;
    _descriptor = nullptr;
    _stack.clear();
    _descriptorStack.clear();
}

void XmlBinder::onStartElement(const char*, const char* name, const char*, SaxAttributes* attributes) {
    if (!name) {
        return;
    }
    _depth += 1;
    const ElementDescriptor* d = findDescriptor(name);
    if (!d) {
        _descriptor = nullptr;
        _stack.push_back(_current);
        _descriptorStack.push_back(nullptr);
        return;
    }
    BaseObject* object = d->factory ? d->factory() : nullptr;
    switch (d->level) {
    case kXmlRoot:
        // A second root replaces the first, which stays alive: the open elements may still point at it.
        retire(_root);
        _root = object;
        break;
    case kXmlField:
        if (object) {
            retire(object); // no field holds an object
        } else if (_current && d->field) {
            d->field(_current, nullptr);
        }
        break;
    case kXmlListElement:
        if (!object || !_current || !d->list || !d->list(_current, object)) {
            retire(object); // placed nowhere
        }
        break;
    }
    if (object && d->attributeCount > 0) {
        bindAttributes(d, object, attributes);
    }
    BaseObject* next = object ? object : _current;
    _stack.push_back(next);
    _descriptorStack.push_back(d);
    _current = next;
    _descriptor = d;
}

void XmlBinder::bindAttributes(const ElementDescriptor* d, BaseObject* object, SaxAttributes* attributes) {
    if (!attributes) {
        return;
    }
    for (int32_t i = 0; i < attributes->count(); ++i) {
        const char* name = attributes->nameAt(i);
        BasicString* value = attributes->valueAt(i);
        if (!name || !value) {
            continue;
        }
        for (int32_t k = 0; k < d->attributeCount; ++k) {
            const AttributeDescriptor& row = d->attributes[k];
            if (row.name && std::strcmp(row.name, name) == 0) {
                if (row.field) {
                    row.field(object, value);
                }
                break;
            }
        }
    }
}

void XmlBinder::onCharacters(BasicString* text) {
    if (_descriptor && _current && text && _descriptor->kind != kXmlObject && _descriptor->field) {
        _descriptor->field(_current, text);
    }
}

void XmlBinder::onEndElement(const char*, const char* name) {
    if (!name) {
        return;
    }
    _depth -= 1;
    if (!_stack.empty()) {
        _stack.pop_back();
        _descriptorStack.pop_back();
    }
    if (!_stack.empty()) {
        _current = _stack.back();
    }
    // Text after a closed element belongs to the enclosing one, never to the element just closed.
    _descriptor = _descriptorStack.empty() ? nullptr : _descriptorStack.back();
}

BaseObject* XmlBinder::takeRoot() {
    BaseObject* root = _root;
    _root = nullptr;
    return root;
}
