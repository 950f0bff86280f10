// The HTTP header maps as the disk cache uses them. They belong to the HTTP area; until its header is in
// the tree, this file carries the part of them that the cache needs (a stand-in, to be dropped then).
#pragma once

#if __has_include("foundation/net/NetHeaderMap.h")
#include "foundation/net/NetHeaderMap.h"
#else

#include <cstdint>
#include <map>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/core/BasicString.h"

class NetHeaderMap : public BaseObject {
    KIVO_RUNTIME_INFO(NetHeaderMap)
};

// Header name (case-sensitive, as given) to value; blank values are ignored and values are not trimmed.
class BasicNetHeaderMap : public NetHeaderMap {
    KIVO_RUNTIME_INFO(BasicNetHeaderMap)

public:
    virtual void set(const wchar_t* name, BasicString* value) {
        if (!name || !*name || !value || value->isBlank()) {
            return;
        }
        BasicString*& slot = _entries[name];
        setRetained(slot, value);
    }
    virtual BasicString* get(const wchar_t* name) const {
        auto found = name ? _entries.find(name) : _entries.end();
        return found == _entries.end() ? nullptr : found->second;
    }
    virtual void removeAll() {
        for (auto& entry : _entries) {
            releaseAndClear(entry.second);
        }
        _entries.clear();
    }
    virtual const std::map<std::wstring, BasicString*>& entries() const { return _entries; }
    virtual int32_t count() const { return static_cast<int32_t>(_entries.size()); }

protected:
    ~BasicNetHeaderMap() override { removeAll(); }

private:
    std::map<std::wstring, BasicString*> _entries;
};

#endif
