// HTTP header maps: names as received (case-sensitive, exact), values as BasicStrings.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/core/BasicString.h"

// The named base of every header map.
class NetHeaderMap : public BaseObject {
    KIVO_RUNTIME_INFO(NetHeaderMap)

protected:
    ~NetHeaderMap() override = default;
};

class BasicNetHeaderMap : public NetHeaderMap {
    KIVO_RUNTIME_INFO(BasicNetHeaderMap)

public:
    using Entries = std::map<std::wstring, BasicString*>;

    BasicNetHeaderMap() = default;

    // Ignored for an empty name, a null value or a blank one (empty, or only blanks, tabs, line feeds and
    // carriage returns). The value is retained and stored as it is (not trimmed); the very object already
    // stored under the name changes nothing.
    virtual void set(const wchar_t* name, BasicString* value);
    // Exact lookup; null when absent.
    virtual BasicString* get(const wchar_t* name) const;
    // Releases every value and empties the map.
    virtual void removeAll();
    // In name order.
    virtual const Entries& entries() const { return _entries; }
    virtual int32_t count() const { return static_cast<int32_t>(_entries.size()); }

    // The same with the name as a string object (null or null text: ignored / null).
    void set(BasicString* name, BasicString* value) { set(name ? name->c_str() : nullptr, value); }
    BasicString* get(BasicString* name) const { return name && name->c_str() ? get(name->c_str()) : nullptr; }

protected:
    ~BasicNetHeaderMap() override;

private:
    Entries _entries;
};
