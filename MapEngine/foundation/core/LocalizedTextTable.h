// The engine's user-visible texts, looked up by dotted keys.
#pragma once

#include <map>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/core/Service.h"

class BasicString;

// Read and write access to the table.
class LocalizedTextMap {
public:
    // The stored text (not retained, not autoreleased) or null when the key is missing. Keys are exact.
    virtual BasicString* get(const wchar_t* key) = 0;
    // Retains the text (null allowed) and releases the one it replaces.
    virtual void put(const wchar_t* key, BasicString* text) = 0;

protected:
    ~LocalizedTextMap() = default;
};

class LocalizedTextTable : public Service, public LocalizedTextMap {
public:
    // The singleton: made with new on first use and kept for the life of the process.
    static LocalizedTextTable* instance();

    BasicString* get(const wchar_t* key) override;
    void put(const wchar_t* key, BasicString* text) override;
    // Releases every stored text and empties the table.
    virtual void clear();
    int count() const { return static_cast<int>(_texts.size()); }
    LocalizedTextMap* textMap() { return this; }

    LocalizedTextTable() = default;

protected:
    ~LocalizedTextTable() override;

    bool onInitialize() override;
    void onTerminate() override;

private:
    std::map<std::wstring, BasicString*> _texts;
};

// The built-in bundle of texts.
class LocalizedTextBundle : public BaseObject {
public:
    // One reference for the caller.
    static LocalizedTextBundle* create();
    // Puts every built-in pair into the map, in the bundle's order.
    virtual void fill(LocalizedTextMap* map);

    struct Entry {
        const wchar_t* key;
        const wchar_t* text;
    };
    static const Entry* entries(int* count);
};
