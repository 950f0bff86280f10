#include "foundation/net/NetHeaderMap.h"

void BasicNetHeaderMap::set(const wchar_t* name, BasicString* value) {
    if (!name || !*name || !value || value->isBlank()) {
        return;
    }
    auto found = _entries.find(name);
    if (found == _entries.end()) {
        value->retain();
        _entries.emplace(name, value);
        return;
    }
    setRetained(found->second, value);
}

BasicString* BasicNetHeaderMap::get(const wchar_t* name) const {
    if (!name) {
        return nullptr;
    }
    auto found = _entries.find(name);
    return found == _entries.end() ? nullptr : found->second;
}

void BasicNetHeaderMap::removeAll() {
    Entries old;
    old.swap(_entries);
    for (auto& entry : old) {
        releaseAndClear(entry.second);
    }
}

BasicNetHeaderMap::~BasicNetHeaderMap() {
    removeAll();
}
